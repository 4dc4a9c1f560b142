// The keyboard hook's handle over the life of the program: installed once,
// put back when Windows may have taken it away, removed at the end.
//
// Windows removes a low-level hook whose procedure misses the time limit
// (LowLevelHooksTimeout), and "on Windows 7 and later, the hook is silently
// removed without being called. There is no way for the application to know
// whether the hook is removed." (LowLevelKeyboardProc). It happens when the
// machine is busy and the hook thread's pages are cold: after a resume from
// sleep and after an unlock. The layer above hears those moments and asks
// for a fresh hook; the hook thread alone installs and removes hooks.
#include "hook/hook_handle.h"

#include "base/app_globals.h"
#include "base/log.h"
#include "hook/keyboard_hook.h"

#include <string>

std::atomic<HHOOK> keyboardHook{nullptr};

namespace {

// A thread message of the hook thread's own: put a fresh hook in place.
constexpr UINT kRenewHookMessage = WM_APP + 0x52;

// The hook thread's id once it can take requests; 0 before and after.
std::atomic<DWORD> hookThreadId{0};
// A request is on its way and not yet taken: more requests add nothing.
std::atomic<bool> renewalPending{false};

HINSTANCE hookModule() {
    return appInstance != nullptr ? appInstance : GetModuleHandleW(nullptr);
}

HHOOK newKeyboardHook() {
    return SetWindowsHookExW(WH_KEYBOARD_LL, keyboardHookProc, hookModule(), 0);
}

// The new hook goes in before the old one comes out, so that at no moment is
// there none: a Tab pressed meanwhile meets the new hook, which swallows it
// or passes it to the old one (the same procedure, whose decision on an event
// it has already seen changes nothing). Neither runs until this thread
// waits for messages again, and by then the old one is gone. A refused new
// hook leaves the old one in place.
void renewKeyboardHook() {
    const HHOOK fresh = newKeyboardHook();
    if (fresh == nullptr) {
        logMessage("The keyboard hook could not be put back (error " +
                       std::to_string(GetLastError()) + "); the one in place stays.",
                   "error");
        return;
    }
    const HHOOK old = keyboardHook.exchange(fresh);
    // Fails when Windows has already taken the old hook away: nothing is
    // left to remove then.
    UnhookWindowsHookEx(old);
    logMessage("The keyboard hook was put back.", "");
}

// The hook must answer within LowLevelHooksTimeout, or Windows takes it away,
// and every key of the desktop waits for it meanwhile. The thread sleeps in
// GetMessageW but for a few microseconds per key, so a higher priority costs
// other programs nothing, and it lets the thread run at once on a busy
// machine instead of queueing behind the programs of normal priority,
// whose foreground program the scheduler boosts besides (Priority Boosts).
// THREAD_PRIORITY_HIGHEST is the highest level of the normal priority class
// (base 10, below the 11 from which a thread interferes with the system
// itself); the time-critical level would be 15. A refusal changes nothing
// but the speed.
void raiseHookThreadPriority() {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
}

}  // namespace

void becomeHookThread() {
    raiseHookThreadPriority();
    MSG message{};
    // A thread gets its message queue with its first call that needs one;
    // until then a request posted to it would be lost.
    PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    renewalPending.store(false);
    hookThreadId.store(GetCurrentThreadId());
}

bool installKeyboardHook() {
    const HHOOK hook = newKeyboardHook();
    keyboardHook.store(hook);
    return hook != nullptr;
}

bool renewKeyboardHookOnRequest(const MSG& message) {
    if (message.hwnd != nullptr || message.message != kRenewHookMessage) return false;
    // Cleared first: a request that comes while this one is carried out
    // makes one more renewal after it, never none.
    renewalPending.store(false);
    renewKeyboardHook();
    return true;
}

void removeKeyboardHook() {
    hookThreadId.store(0);
    UnhookWindowsHookEx(keyboardHook.exchange(nullptr));
}

void requestKeyboardHookRenewal() {
    const DWORD thread = hookThreadId.load();
    if (thread == 0) return;
    if (renewalPending.exchange(true)) return;
    if (!PostThreadMessageW(thread, kRenewHookMessage, 0, 0)) renewalPending.store(false);
}
