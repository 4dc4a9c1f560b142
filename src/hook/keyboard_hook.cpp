#include "hook/keyboard_hook.h"

#include "app/app_globals.h"
#include "app/log.h"
#include "hook/switch_signals.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <system_error>
#include <thread>

HHOOK keyboardHook = nullptr;

namespace {

constexpr const char* kShortcutFailure = "ERROR: Unable to set up shortcut.";
constexpr const wchar_t* kShortcutFailureText = L"ERROR: Unable to set up shortcut.";

bool isAltKey(DWORD key) {
    return key == VK_MENU || key == VK_LMENU || key == VK_RMENU;
}

// An Alt key-up can go to another desktop (the secure desktop, the lock
// screen, an elevated prompt) and never reach us. Asked only for a Tab while
// Alt seems held, so that plain Tabs are not swallowed after such a loss.
bool altKeyIsDown() {
    return (GetAsyncKeyState(VK_MENU) & 0x8000) != 0;
}

// Tab key-down while Alt is held: counted and swallowed.
bool swallowTab() {
    if (!altKeyIsDown()) {
        switchSignals.altHeld.store(0, std::memory_order_relaxed);
        return false;
    }
    countSwitchPress();
    return true;
}

// True when the event is swallowed. Only the key code is read; no other
// modifier matters, so Shift or Ctrl with Alt+Tab counts as Alt+Tab.
bool swallowKeyEvent(WPARAM message, DWORD key) {
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
        if (isAltKey(key)) {
            switchSignals.altHeld.store(1, std::memory_order_relaxed);
            return false;
        }
        if (key != VK_TAB || switchSignals.altHeld.load(std::memory_order_relaxed) == 0) {
            return false;
        }
        return swallowTab();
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
        swallowKeyEvent(message, reinterpret_cast<const KBDLLHOOKSTRUCT*>(event)->vkCode)) {
        return 1;
    }
    return CallNextHookEx(keyboardHook, code, message, event);
}

void hookThreadMain() {
    HINSTANCE module = appInstance != nullptr ? appInstance : GetModuleHandleW(nullptr);
    keyboardHook = SetWindowsHookExW(WH_KEYBOARD_LL, keyboardHookProc, module, 0);
    if (keyboardHook == nullptr) {
        endWithoutShortcut();
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) != 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    UnhookWindowsHookEx(keyboardHook);
}

void startHookThread() {
    try {
        std::thread(hookThreadMain).detach();
    } catch (const std::system_error&) {
        endWithoutShortcut();
    }
}
