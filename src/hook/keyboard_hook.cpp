#include "hook/keyboard_hook.h"

#include "base/app_globals.h"
#include "base/log.h"
#include "hook/hook_handle.h"
#include "hook/switch_signals.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <system_error>
#include <thread>

namespace {

// What the layer above undoes before the program ends for want of the
// shortcut; set before the hook thread starts.
std::atomic<ShortcutFailureCleanup> shortcutFailureCleanup{nullptr};

constexpr const char* kShortcutFailure = "ERROR: Unable to set up shortcut.";
constexpr const wchar_t* kShortcutFailureText = L"ERROR: Unable to set up shortcut.";

bool isAltKey(DWORD key) {
    return key == VK_MENU || key == VK_LMENU || key == VK_RMENU;
}

// The event time (milliseconds) of the last Alt key-down the hook saw. Only
// the thread that runs the hook touches it; an atomic keeps tests that drive
// the hook from several threads honest.
std::atomic<DWORD> lastAltDownTime{0};

// How long after an Alt key-down the system's key state is trusted to show it.
// Under load Wine's key state lags the events it hands the hook by some
// milliseconds, so a fresh Alt key-down is taken on the hook's word.
constexpr DWORD kAltKeyStateSettleMs = 1000;

// An Alt key-up can go to another desktop (the secure desktop, the lock
// screen, an elevated prompt) and never reach us; the user comes back later
// and types a plain Tab. Asked only for a Tab while Alt seems held, and only
// once that Alt key-down is old enough for the key state to be trusted.
bool altKeyUpWasMissed(DWORD tabTime) {
    if (tabTime - lastAltDownTime.load(std::memory_order_relaxed) < kAltKeyStateSettleMs) {
        return false;
    }
    return (GetAsyncKeyState(VK_MENU) & 0x8000) == 0;
}

// Tab key-down while Alt is held: counted and swallowed.
bool swallowTab(DWORD tabTime) {
    if (altKeyUpWasMissed(tabTime)) {
        switchSignals.altHeld.store(0, std::memory_order_relaxed);
        return false;
    }
    countSwitchPress();
    return true;
}

// True when the event is swallowed. The key code decides; no other modifier
// matters, so Shift or Ctrl with Alt+Tab counts as Alt+Tab. The event time
// serves only the check for a missed Alt key-up.
bool swallowKeyEvent(WPARAM message, const KBDLLHOOKSTRUCT& event) {
    const DWORD key = event.vkCode;
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
        if (isAltKey(key)) {
            switchSignals.altHeld.store(1, std::memory_order_relaxed);
            lastAltDownTime.store(event.time, std::memory_order_relaxed);
            return false;
        }
        if (key != VK_TAB || switchSignals.altHeld.load(std::memory_order_relaxed) == 0) {
            return false;
        }
        return swallowTab(event.time);
    }
    if ((message == WM_KEYUP || message == WM_SYSKEYUP) && isAltKey(key)) {
        switchSignals.altHeld.store(0, std::memory_order_relaxed);
    }
    return false;
}

// The program cannot work without the shortcut, so it ends. This may run on
// the hook thread, where unwinding or static destructors would race the main
// thread: the streams are flushed and the process ends at once.
[[noreturn]] void endWithoutShortcut() {
    // First, so that nothing is left in the notification area of a program
    // that is ending, not even while the box is up.
    const ShortcutFailureCleanup cleanup = shortcutFailureCleanup.load();
    if (cleanup != nullptr) cleanup();
    logMessage(kShortcutFailure, "error");
    MessageBoxW(nullptr, kShortcutFailureText, appTitle, MB_OK | MB_ICONERROR | MB_TOPMOST);
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(kExitCodeShortcutFailed);
}

}  // namespace

// Called for every key event of the desktop: no allocation, no lock, no wait.
LRESULT CALLBACK keyboardHookProc(int code, WPARAM message, LPARAM event) {
    if (code == HC_ACTION &&
        swallowKeyEvent(message, *reinterpret_cast<const KBDLLHOOKSTRUCT*>(event))) {
        return 1;
    }
    return CallNextHookEx(keyboardHook.load(std::memory_order_relaxed), code, message, event);
}

void hookThreadMain() {
    becomeHookThread();
    if (!installKeyboardHook()) {
        endWithoutShortcut();
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) != 0) {
        if (renewKeyboardHookOnRequest(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    removeKeyboardHook();
}

void setShortcutFailureCleanup(ShortcutFailureCleanup cleanup) {
    shortcutFailureCleanup.store(cleanup);
}

void startHookThread() {
    try {
        std::thread(hookThreadMain).detach();
    } catch (const std::system_error&) {
        endWithoutShortcut();
    }
}
