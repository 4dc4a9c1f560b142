// Key events handed to the keyboard hook directly, as the system hands them
// to the hook thread, without the simulated keyboard's key state.
#pragma once

#include "hook/keyboard_hook.h"

// One key event with that time stamp (ms); the hook's answer (1: swallowed).
inline LRESULT sendToHook(DWORD key, WPARAM message, DWORD eventTime = 0, int code = HC_ACTION) {
    KBDLLHOOKSTRUCT event{};
    event.vkCode = key;
    event.time = eventTime;
    return keyboardHookProc(code, message, reinterpret_cast<LPARAM>(&event));
}
