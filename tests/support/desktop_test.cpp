#include "support/desktop_test.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// VELMORA_FOREGROUND_RULES=wine (set by ctest for the dispatch and
// walkthrough tests, run a second time): every foreground request granted, as
// Wine grants them, instead of the system's own rules. A test that sets its
// own policy keeps it.
bool wineForegroundAnswers() {
    const char* rules = std::getenv("VELMORA_FOREGROUND_RULES");
    return rules != nullptr && std::strcmp(rules, "wine") == 0;
}

}  // namespace

// A call that waits for a program that does not answer would hang the
// switcher: it fails the test at once, naming the call and the window.
void DesktopTest::SetUp() {
    sim::reset();
    sim::reportHungWaits([](const std::string& message) { ADD_FAILURE() << message; });
    if (wineForegroundAnswers()) sim::setForegroundPolicy(sim::ForegroundPolicy::Grant);
    resetSwitchSignals();
}

void DesktopTest::TearDown() {
    sim::reset();
    resetSwitchSignals();
}

std::string narrow(const std::wstring& text) {
    std::string ascii;
    for (wchar_t unit : text) {
        ascii.push_back(static_cast<uint32_t>(unit) < 0x80 ? static_cast<char>(unit) : '?');
    }
    return ascii;
}

bool waitUntil(const std::function<bool()>& condition) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool hookThreadReady() {
    return waitUntil(
        [] { return sim::installedHooks() == 1 && sim::threadsWaitingForMessages() == 1; });
}

HWND openOwnTestWindow(DWORD style) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"TestOwnWindow";
    RegisterClassExW(&windowClass);
    return CreateWindowExW(0, L"TestOwnWindow", L"Own", style, 0, 0, 100, 100, nullptr, nullptr,
                           windowClass.hInstance, nullptr);
}
