// What the fuzz targets share: a check that stops the run with a message,
// texts drawn from the input, and windows of simulated processes with the
// executable name each must give. The product's diagnostic lines go to a
// CapturedOutput instead of the terminal.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "platform/host/simulated_desktop.h"
#include "support/captured_output.h"

// Prints the broken property and aborts, which libFuzzer reports as a crash
// and saves the input that caused it.
void require(bool holds, const char* property);

// UTF-16 code units, two bytes each, low byte first; an odd last byte is dropped.
std::wstring utf16FromBytes(const uint8_t* bytes, size_t size);
// Up to mostUnits units: the count from the end of the input, the units from its front.
std::wstring consumeUtf16(FuzzedDataProvider& input, size_t mostUnits);

// A new process of that kind with one window titled "Window".
HWND addWindowOfProcess(const sim::ProcessSpec& process);
// Whether the process gives up its image path: it allows the query and the
// path fits the MAX_PATH units that the product asks with.
bool imagePathReadable(const sim::ProcessSpec& process);
// What executableName must give for the window of that process: the cut of
// the narrowed image path, or the empty name when the process cannot be
// opened, its path cannot be read or the window is gone.
std::string expectedExecutableName(const sim::ProcessSpec& process, bool windowGone);
