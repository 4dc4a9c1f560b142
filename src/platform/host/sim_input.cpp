// The keyboard: low-level hooks and their chain, key state, synthetic keys.
#include "platform/host/sim_state.h"

#include <algorithm>

namespace sim::detail {
namespace {

constexpr DWORD errorInvalidHookHandle = 1404;
constexpr DWORD errorInvalidFilterProc = 1427;
constexpr DWORD errorGlobalOnlyHook = 1429;

// One pass of an event through the chain on this thread; CallNextHookEx
// continues from the procedure that is running.
struct ChainRun {
    std::vector<HOOKPROC> procedures;
    size_t position = 0;
};
thread_local ChainRun* activeChain = nullptr;

LRESULT callFrom(ChainRun& run, size_t index, WPARAM wParam, LPARAM lParam) {
    if (index >= run.procedures.size()) return 0;
    size_t outer = run.position;
    run.position = index;
    LRESULT answer = run.procedures[index](HC_ACTION, wParam, lParam);
    run.position = outer;
    return answer;
}

LRESULT runChain(std::vector<HOOKPROC> procedures, WPARAM wParam, LPARAM lParam) {
    ChainRun run;
    run.procedures = std::move(procedures);
    ChainRun* outer = activeChain;
    activeChain = &run;
    LRESULT answer = callFrom(run, 0, wParam, lParam);
    activeChain = outer;
    return answer;
}

bool isAltKey(DWORD virtualKey) {
    return virtualKey == VK_MENU || virtualKey == VK_LMENU || virtualKey == VK_RMENU;
}

// The generic Shift, Ctrl and Alt stand for one key of a pair: the left one,
// or for Ctrl and Alt the right one when the event is marked extended (the
// right-hand Ctrl and Alt are extended keys; the right Shift is told apart by
// its scan code alone, which the simulation leaves out).
struct KeyPair {
    DWORD generic;
    DWORD left;
    DWORD right;
};
constexpr KeyPair keyPairs[] = {
    {VK_SHIFT, 0xA0, 0xA1}, {VK_CONTROL, 0xA2, VK_RCONTROL}, {VK_MENU, VK_LMENU, VK_RMENU}};

// A key of the right-hand group on the user's keyboard.
bool rightHandKey(DWORD virtualKey) {
    return virtualKey == VK_RMENU || virtualKey == VK_RCONTROL;
}

// The scan code the user's keyboard sends for the keys the simulation names
// one; the right Alt sends the left one's code after the 0xE0 prefix.
DWORD keyboardScanCode(DWORD virtualKey) {
    if (virtualKey == VK_TAB) return 0x0F;
    if (isAltKey(virtualKey)) return 0x38;
    return 0;
}

void updateKeyStateLocked(DWORD virtualKey, bool down, bool extended) {
    State& s = state();
    DWORD key = virtualKey & 0xFF;
    for (const KeyPair& pair : keyPairs) {
        if (key == pair.generic)
            key = extended && pair.generic != VK_SHIFT ? pair.right : pair.left;
        if (key != pair.left && key != pair.right) continue;
        s.keyDown[key] = down;
        s.keyDown[pair.generic] = s.keyDown[pair.left] || s.keyDown[pair.right];
        return;
    }
    s.keyDown[key] = down;
}

// What KBDLLHOOKSTRUCT's flags say of the event: extended key, injected, Alt
// down (the context code: an Alt key-down itself counts, an Alt key-up
// leaves it only when the other Alt key is still down), key up.
DWORD hookFlagsLocked(DWORD virtualKey, bool down, bool extended, bool injected) {
    const State& s = state();
    DWORD flags = 0;
    if (extended) flags |= LLKHF_EXTENDED;
    if (injected) flags |= LLKHF_INJECTED;
    if (!down) flags |= LLKHF_UP;
    bool altDown = s.keyDown[VK_MENU];
    if (isAltKey(virtualKey)) {
        const bool right = virtualKey == VK_RMENU || (virtualKey == VK_MENU && extended);
        altDown = down || s.keyDown[right ? VK_LMENU : VK_RMENU];
    }
    if (altDown) flags |= LLKHF_ALTDOWN;
    return flags;
}

// The hooks of a thread go when it ends, as the system removes them.
struct HookOwnerExit {
    bool armed = false;
    ~HookOwnerExit() {
        if (!armed) return;
        DWORD me = GetCurrentThreadId();
        std::lock_guard<std::mutex> guard(simMutex());
        auto& hooks = state().hooks;
        hooks.erase(std::remove_if(hooks.begin(), hooks.end(),
                                   [&](const Hook& h) { return h.threadId == me; }),
                    hooks.end());
        threadQueues()[me].ended = true;
        getMessageLeft().notify_all();
    }
};
thread_local HookOwnerExit hookOwnerExit;

// Runs one key event through the hooks; an event no hook swallowed updates
// the key state and reaches the foreground window. True when swallowed.
bool processKey(DWORD virtualKey, bool down, DWORD scanCode, bool extended, bool injected,
                ULONG_PTR extraInfo) {
    std::vector<HOOKPROC> procedures;
    UINT message;
    DWORD flags;
    {
        std::lock_guard<std::mutex> guard(simMutex());
        State& s = state();
        for (const Hook& hook : s.hooks) procedures.push_back(hook.procedure);
        bool system = isAltKey(virtualKey) || s.keyDown[VK_MENU] || s.keyDown[VK_LMENU] ||
                      s.keyDown[VK_RMENU];
        message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
        flags = hookFlagsLocked(virtualKey, down, extended, injected);
    }
    KBDLLHOOKSTRUCT event{virtualKey, scanCode, flags, static_cast<DWORD>(nowMilliseconds()),
                          extraInfo};
    if (!procedures.empty() &&
        runChain(std::move(procedures), message, reinterpret_cast<LPARAM>(&event)) != 0) {
        return true;
    }
    std::lock_guard<std::mutex> guard(simMutex());
    const bool wasDown = state().keyDown[virtualKey & 0xFF];
    updateKeyStateLocked(virtualKey, down, extended);
    keyReachedWindowLocked(virtualKey, down, wasDown, scanCode, extended);
    return false;
}

// The user's own key, not one of ours: it ends a key tap's leave. Before
// a person's next key the programs have taken what was posted to them.
void userInput(bool liftsLock) {
    std::lock_guard<std::mutex> guard(simMutex());
    carryOutPostedShowsLocked(0);
    userInputLocked(liftsLock);
}

}  // namespace
}  // namespace sim::detail

using namespace sim::detail;

HHOOK WINAPI SetWindowsHookExW(int hookType, HOOKPROC procedure, HINSTANCE, DWORD threadId) {
    if (hookType != WH_KEYBOARD_LL) {
        SetLastError(ERROR_INVALID_PARAMETER);  // only the low-level keyboard hook is modelled
        return nullptr;
    }
    if (!procedure) {
        SetLastError(errorInvalidFilterProc);
        return nullptr;
    }
    if (threadId != 0) {
        SetLastError(errorGlobalOnlyHook);
        return nullptr;
    }
    hookOwnerExit.armed = true;
    DWORD me = GetCurrentThreadId();
    std::lock_guard<std::mutex> guard(simMutex());
    if (state().hookInstallationFails) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    HHOOK handle = newHandle<HHOOK>();
    auto& hooks = state().hooks;
    hooks.insert(hooks.begin(), Hook{handle, procedure, me});
    threadQueues()[me];  // a thread that hooks has a message queue
    return handle;
}

BOOL WINAPI UnhookWindowsHookEx(HHOOK hook) {
    std::lock_guard<std::mutex> guard(simMutex());
    auto& hooks = state().hooks;
    auto found =
        std::find_if(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.handle == hook; });
    if (found == hooks.end()) {
        SetLastError(errorInvalidHookHandle);
        return FALSE;
    }
    hooks.erase(found);
    getMessageLeft().notify_all();
    return TRUE;
}

// The system ignores the handle; it is kept so that tests can see which one
// the product named.
LRESULT WINAPI CallNextHookEx(HHOOK hook, int, WPARAM wParam, LPARAM lParam) {
    lastChainedHookSlot().store(hook, std::memory_order_relaxed);
    if (!activeChain) return 0;
    return callFrom(*activeChain, activeChain->position + 1, wParam, lParam);
}

void WINAPI keybd_event(BYTE virtualKey, BYTE scanCode, DWORD flags, ULONG_PTR extraInfo) {
    {
        std::lock_guard<std::mutex> guard(simMutex());
        state().syntheticKeys.push_back({virtualKey, flags, scanCode});
        state().keyTapSinceRequest = true;
    }
    // The event is what the caller says: its scan code as given, extended only
    // when flagged, whatever the virtual key.
    processKey(virtualKey, (flags & KEYEVENTF_KEYUP) == 0, scanCode,
               (flags & KEYEVENTF_EXTENDEDKEY) != 0, true, extraInfo);
}

SHORT WINAPI GetAsyncKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 0xFF) return 0;
    std::lock_guard<std::mutex> guard(simMutex());
    return state().keyDown[virtualKey] ? static_cast<SHORT>(0x8000) : 0;
}

namespace sim {

bool pressKey(DWORD virtualKey, bool down) {
    userInput(isAltKey(virtualKey) && down);
    return processKey(virtualKey, down, keyboardScanCode(virtualKey), rightHandKey(virtualKey),
                      false, 0);
}

bool pressExtendedKey(DWORD virtualKey, bool down) {
    userInput(isAltKey(virtualKey) && down);
    return processKey(virtualKey, down, keyboardScanCode(virtualKey), true, false, 0);
}

bool injectKey(DWORD virtualKey, bool down, ULONG_PTR extraInfo) {
    userInput(isAltKey(virtualKey) && down);
    return processKey(virtualKey, down, 0, false, true, extraInfo);
}

void tapKey(DWORD virtualKey) {
    pressKey(virtualKey, true);
    pressKey(virtualKey, false);
}

bool keyIsDown(DWORD virtualKey) {
    std::lock_guard<std::mutex> guard(simMutex());
    return state().keyDown[virtualKey & 0xFF];
}

int installedHooks() {
    std::lock_guard<std::mutex> guard(simMutex());
    return static_cast<int>(state().hooks.size());
}

std::vector<HHOOK> installedHookHandles() {
    std::lock_guard<std::mutex> guard(simMutex());
    std::vector<HHOOK> handles;
    for (const Hook& hook : state().hooks) handles.push_back(hook.handle);
    return handles;
}

HHOOK lastChainedHook() {
    return lastChainedHookSlot().load(std::memory_order_relaxed);
}

void failHookInstallation(bool fail) {
    std::lock_guard<std::mutex> guard(simMutex());
    state().hookInstallationFails = fail;
}

std::vector<KeyDelivery> deliveredKeys() {
    std::lock_guard<std::mutex> guard(simMutex());
    return state().deliveredKeys;
}

std::vector<SyntheticKey> syntheticKeys() {
    std::lock_guard<std::mutex> guard(simMutex());
    return state().syntheticKeys;
}

}  // namespace sim
