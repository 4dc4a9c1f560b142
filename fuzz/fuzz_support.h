// What the fuzz targets share: a check that stops the run with a message,
// quiet standard streams, and texts drawn from the input.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <sstream>
#include <string>

// Prints the broken property and aborts, which libFuzzer reports as a crash
// and saves the input that caused it.
void require(bool holds, const char* property);

// The product's diagnostic lines go here instead of the terminal.
struct QuietStreams {
    QuietStreams();
    ~QuietStreams();
    QuietStreams(const QuietStreams&) = delete;
    QuietStreams& operator=(const QuietStreams&) = delete;
    std::string err() const { return err_.str(); }

    std::ostringstream out_;
    std::ostringstream err_;
    std::streambuf* oldOut_;
    std::streambuf* oldErr_;
};

// UTF-16 code units, two bytes each, low byte first; an odd last byte is dropped.
std::wstring utf16FromBytes(const uint8_t* bytes, size_t size);
// Up to mostUnits units: the count from the end of the input, the units from its front.
std::wstring consumeUtf16(FuzzedDataProvider& input, size_t mostUnits);
