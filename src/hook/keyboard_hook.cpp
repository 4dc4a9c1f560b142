#include "hook/keyboard_hook.h"

#include "base/app_globals.h"
#include "base/log.h"
#include "hook/alt_mask.h"
#include "hook/hook_handle.h"
#include "hook/key_repeat_bound.h"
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

enum class KeyAnswer { PassOn, Swallow, SwallowAndMask };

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

// A Tab key-down while no Tab key-up has come since the last one: the
// keyboard's auto-repeat, which reaches the hook as a fresh key-down with no
// mark of its own. Only the hook's thread touches these; atomics keep tests
// that drive the hook from several threads honest.
std::atomic<uint8_t> tabHeld{0};
std::atomic<DWORD> lastTabDownTime{0};

// A Tab key-up that went to another desktop makes the next real press a
// repeat only if it comes within the bound the keyboard settings give after
// the last Tab key-down.
bool tabKeyDownRepeats(DWORD tabTime) {
    const bool repeats = tabHeld.load(std::memory_order_relaxed) != 0 &&
                         tabTime - lastTabDownTime.load(std::memory_order_relaxed) <
                             keyRepeatBoundMs.load(std::memory_order_relaxed);
    tabHeld.store(1, std::memory_order_relaxed);
    lastTabDownTime.store(tabTime, std::memory_order_relaxed);
    return repeats;
}

// Tab key-down while Alt is held: swallowed, and counted unless it repeats a
// held Tab. The first swallowed Tab of an Alt press owes that press its mask.
KeyAnswer swallowTab(DWORD tabTime, bool repeats) {
    if (altKeyUpWasMissed(tabTime)) {
        switchSignals.altHeld.store(0, std::memory_order_relaxed);
        return KeyAnswer::PassOn;
    }
    if (!repeats) countSwitchPress();
    return owesMaskForSwallowedTab() ? KeyAnswer::SwallowAndMask : KeyAnswer::Swallow;
}

KeyAnswer answerKeyDown(const KBDLLHOOKSTRUCT& event) {
    const DWORD key = event.vkCode;
    if (isAltKey(key)) {
        switchSignals.altHeld.store(1, std::memory_order_relaxed);
        lastAltDownTime.store(event.time, std::memory_order_relaxed);
        altWentDown(key);
        return KeyAnswer::PassOn;
    }
    if (key != VK_TAB) return KeyAnswer::PassOn;
    const bool repeats = tabKeyDownRepeats(event.time);
    if (switchSignals.altHeld.load(std::memory_order_relaxed) == 0) return KeyAnswer::PassOn;
    return swallowTab(event.time, repeats);
}

// An Alt key-up that comes before the hook thread has sent the owed mask is
// held back and sent after it.
KeyAnswer answerKeyUp(const KBDLLHOOKSTRUCT& event) {
    const DWORD key = event.vkCode;
    if (key == VK_TAB) tabHeld.store(0, std::memory_order_relaxed);
    if (!isAltKey(key)) return KeyAnswer::PassOn;
    switchSignals.altHeld.store(0, std::memory_order_relaxed);
    const bool extended = (event.flags & LLKHF_EXTENDED) != 0;
    return holdBackAltKeyUp(key, event.scanCode, extended) ? KeyAnswer::Swallow : KeyAnswer::PassOn;
}

// The key code decides; no other modifier matters, so Shift or Ctrl with
// Alt+Tab counts as Alt+Tab. The event time serves the checks for a missed
// key-up, the extra information the recognition of the hook's own keys.
KeyAnswer answerKeyEvent(WPARAM message, const KBDLLHOOKSTRUCT& event) {
    const bool tabOrAlt = event.vkCode == VK_TAB || isAltKey(event.vkCode);
    if (!tabOrAlt || event.dwExtraInfo == kMaskSignature) return KeyAnswer::PassOn;
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) return answerKeyDown(event);
    if (message == WM_KEYUP || message == WM_SYSKEYUP) return answerKeyUp(event);
    return KeyAnswer::PassOn;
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
// The mask is asked of the hook thread, never sent from in here.
LRESULT CALLBACK keyboardHookProc(int code, WPARAM message, LPARAM event) {
    if (code == HC_ACTION) {
        const KeyAnswer answer =
            answerKeyEvent(message, *reinterpret_cast<const KBDLLHOOKSTRUCT*>(event));
        if (answer == KeyAnswer::SwallowAndMask && !requestMask()) dropOwedMask();
        if (answer != KeyAnswer::PassOn) return 1;
    }
    return CallNextHookEx(keyboardHook.load(std::memory_order_relaxed), code, message, event);
}

void hookThreadMain() {
    becomeHookThread();
    // Before the first key event: the settings are read here and after each
    // change, never in the hook procedure.
    readKeyRepeatBound();
    setMaskThread(GetCurrentThreadId());
    if (!installKeyboardHook()) {
        endWithoutShortcut();
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) != 0) {
        if (renewKeyboardHookOnRequest(message)) continue;
        if (handleHookThreadMessage(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    setMaskThread(0);
    removeKeyboardHook();
}

void resetKeyboardHookState() {
    lastAltDownTime.store(0);
    tabHeld.store(0);
    lastTabDownTime.store(0);
    keyRepeatBoundMs.store(kShortestRepeatBoundMs);
    resetAltMask();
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
