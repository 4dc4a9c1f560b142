// What every host test stands on: a fresh simulated desktop and the product's
// signals back at rest; capture of the two standard streams comes with it
// from captured_output.h.
#pragma once

#include "platform/host/simulated_desktop.h"
#include "support/captured_output.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

// Base fixture: sim::reset() and the switch signals at rest before each test.
class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Clock readings of the simulated desktop are in nanoseconds.
constexpr int64_t kMs = 1'000'000;
constexpr int64_t kSeconds = 1'000 * kMs;
// The idle prompts (purchase and trial questions), and the loop's notices.
constexpr UINT kIdlePromptFlags = MB_YESNO | MB_TOPMOST | MB_SYSTEMMODAL;
constexpr UINT kNoticeFlags = MB_OK | MB_SYSTEMMODAL | MB_TOPMOST;

// Wide text as narrow text for messages and reports: ASCII units as they are,
// any other unit as '?'.
std::string narrow(const std::wstring& text);

// A plain window of the test's own thread (the program's own), titled "Own",
// with that style.
HWND openOwnTestWindow(DWORD style);

// Polls in real time, 1 ms apart, until the condition holds or 10 s have
// passed; tells whether it holds.
bool waitUntil(const std::function<bool()>& condition);
// The hook thread installs its hook on its own time: waits until the hook is
// in place and the thread waits for messages, when key events reach the hook.
bool hookThreadReady();
