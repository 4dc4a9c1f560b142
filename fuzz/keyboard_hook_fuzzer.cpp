// The keyboard hook over arbitrary event streams, with the switch loop's side
// of the signals played in between: a switch found due, presses arriving
// while it is dispatched, the signals cleared after it, walkthrough steps.
// Events come through the simulated keyboard (key state and hook agree),
// straight into the hook with any code, message and key (the hook sees what
// the key state does not), or past the hook (an Alt key-up that went to
// another desktop). A keyboard has a left and a right Alt key; the generic
// VK_MENU is only their common state, so it reaches the hook alone, never
// the key state. The hook is also put back as the program does after a
// resume: a fresh hook of the same procedure goes in first and the old one
// comes out later, and Windows may take every hook away meanwhile. Whatever
// the stream:
// - only a Tab key-down is ever swallowed, and never while no Alt key is down
//   once a second has passed since the last Alt key-down the hook saw (a
//   fresher one is taken on the hook's word: Wine's key state lags it);
// - a Tab key-down while Alt is down and seen by the hook is swallowed while
//   a hook is in place, and never counted twice, even with two hooks in the
//   chain;
// - pressCount stays within 0..2 and is never above 0 without a pending
//   switch, the state in which every later Alt+Tab is swallowed for nothing;
// - an Alt key-up is swallowed only while the hook thread owes the Alt mask
//   (its request waits in the queue), and once the hook thread has had its
//   turn every Alt key the user let go of is up again, unless pressed anew,
//   each sent with the scan code and extended flag it came with;
// - a Tab key-down that repeats a held Tab (no key-up since, within a
//   second) is never counted;
// - the hook's own keys (its signature in the extra information) are never
//   swallowed and change no signal, whenever they arrive.
// The fuzzer's thread plays the hook thread: requests for the mask come to
// its queue and are handled when the stream says so.
#include <algorithm>
#include <vector>

#include "fuzz_support.h"
#include "hook/alt_mask.h"
#include "hook/keyboard_hook.h"
#include "hook/switch_signals.h"
#include "platform/host/simulated_desktop.h"

namespace {

const std::vector<DWORD> kKeys = {VK_TAB, VK_MENU, VK_LMENU, VK_RMENU, VK_SHIFT, VK_CONTROL, 'A'};
const std::vector<WPARAM> kMessages = {WM_KEYDOWN, WM_SYSKEYDOWN, WM_KEYUP, WM_SYSKEYUP};
constexpr int64_t kMs = 1'000'000;
constexpr DWORD kAltKeyStateSettleMs = 1000;

// The event time of the last Alt key-down that reached the hook.
DWORD lastAltDownSeen = 0;
// Alt keys the user let go of whose key-up the hook held back.
std::vector<DWORD> heldBackAltKeys;

// What the last Alt key-up the hook swallowed of each key came with, until
// the hook thread's turn: its scan code and its extended flag.
struct HeldBackAs {
    DWORD key;
    BYTE scanCode;
    bool extended;
};
std::vector<HeldBackAs> heldBackAs;

void noteHeldBackAs(DWORD key, DWORD scanCode, bool extended) {
    heldBackAs.erase(std::remove_if(heldBackAs.begin(), heldBackAs.end(),
                                    [key](const HeldBackAs& held) { return held.key == key; }),
                     heldBackAs.end());
    heldBackAs.push_back({key, static_cast<BYTE>(scanCode & 0xFF), extended});
}

// The Tab as the hook saw it: down with no key-up since, and when.
bool tabHeldSeen = false;
DWORD lastTabDownSeen = 0;

DWORD nowMs() {
    return static_cast<DWORD>(sim::now() / kMs);
}

bool isAltKey(DWORD key) {
    return key == VK_MENU || key == VK_LMENU || key == VK_RMENU;
}

enum class Event {
    UserKey,
    HookOnly,
    PastTheHook,
    TimePasses,
    SwitchFoundDue,
    SignalsCleared,
    WalkthroughStep,
    HookThreadTurn,
    FreshHookIn,
    OldHookOut,
    HooksTakenAway,
    kMaxValue = HooksTakenAway  // what ConsumeEnum draws up to
};

bool altIsDown() {
    return sim::keyIsDown(VK_LMENU) || sim::keyIsDown(VK_RMENU);
}

DWORD pickKey(FuzzedDataProvider& input) {
    if (input.ConsumeProbability<double>() < 0.1) return input.ConsumeIntegral<uint8_t>();
    return kKeys[input.ConsumeIntegralInRange<size_t>(0, kKeys.size() - 1)];
}

// A key of the keyboard itself: the generic Alt becomes the left one.
DWORD pickKeyboardKey(FuzzedDataProvider& input) {
    const DWORD key = pickKey(input);
    return key == VK_MENU ? VK_LMENU : key;
}

// Our hooks, oldest first: one, or two while the hook is being put back.
std::vector<HHOOK> ourHooks;

void installHook() {
    const HHOOK hook =
        SetWindowsHookExW(WH_KEYBOARD_LL, keyboardHookProc, GetModuleHandleW(nullptr), 0);
    require(hook != nullptr, "the hook installs");
    ourHooks.push_back(hook);
}

// Taken away by Windows or not, each handle is given back once.
void removeHooks() {
    for (HHOOK hook : ourHooks) UnhookWindowsHookEx(hook);
    ourHooks.clear();
}

void freshHookIn() {
    if (ourHooks.size() < 2) installHook();
}

void oldHookOut() {
    if (ourHooks.size() < 2) return;
    UnhookWindowsHookEx(ourHooks.front());
    ourHooks.erase(ourHooks.begin());
}

void startAfresh() {
    sim::reset();
    lastAltDownSeen = 0;
    heldBackAltKeys.clear();
    heldBackAs.clear();
    tabHeldSeen = false;
    resetSwitchSignals();
    setMaskThread(GetCurrentThreadId());
    sim::clickWindow(
        sim::addAppWindow(L"Untitled - Notepad", L"C:\\Windows\\System32\\notepad.exe"));
    ourHooks.clear();
    installHook();
}

// The request for the mask waits in this thread's queue.
bool maskOwed() {
    return sim::queuedMessages() > 0;
}

void checkSwallowed(bool swallowed, bool tabDown, bool altUp, bool altWasDown, DWORD tabTime) {
    if (!swallowed) return;
    if (altUp) {
        require(maskOwed(), "an Alt key-up is swallowed only while the mask is owed");
        return;
    }
    require(tabDown, "only a Tab key-down or an Alt key-up is swallowed");
    require(altWasDown || tabTime - lastAltDownSeen < kAltKeyStateSettleMs,
            "no Tab is swallowed while no Alt key is down, a second after the last Alt key-down");
}

// What the hook saw of the Tab key; a repeat must not be counted.
void noteTab(DWORD key, bool down, DWORD time, int32_t pressesBefore) {
    if (key != VK_TAB) return;
    if (!down) {
        tabHeldSeen = false;
        return;
    }
    if (tabHeldSeen && time - lastTabDownSeen < kAltKeyStateSettleMs) {
        require(switchSignals.pressCount.load() <= pressesBefore, "a repeated Tab is not counted");
    }
    tabHeldSeen = true;
    lastTabDownSeen = time;
}

void noteAlt(DWORD key, bool down, bool swallowed) {
    if (!isAltKey(key)) return;
    heldBackAltKeys.erase(std::remove(heldBackAltKeys.begin(), heldBackAltKeys.end(), key),
                          heldBackAltKeys.end());
    if (!down && swallowed) {
        heldBackAltKeys.push_back(key);
        noteHeldBackAs(key, 0x38, key == VK_RMENU);  // as the simulated keyboard sends it
    }
}

void userKey(FuzzedDataProvider& input) {
    const DWORD key = pickKeyboardKey(input);
    const bool down = input.ConsumeBool();
    const bool altWasDown = altIsDown();
    const bool seenAlt = switchSignals.altHeld.load() == 1;
    const bool hooked = sim::installedHooks() > 0;
    const DWORD time = nowMs();
    const int32_t presses = switchSignals.pressCount.load();
    const bool swallowed = sim::pressKey(key, down);
    checkSwallowed(swallowed, key == VK_TAB && down, isAltKey(key) && !down, altWasDown, time);
    if (isAltKey(key) && down && hooked) lastAltDownSeen = time;
    if (key == VK_TAB && down && altWasDown && seenAlt && hooked) {
        require(swallowed, "a Tab key-down while Alt is held is swallowed");
    }
    if (swallowed) {
        require(switchSignals.pressCount.load() <= std::min(presses + 1, 2),
                "a swallowed Tab is counted once at most, however many hooks of ours it met");
    }
    // A key that no hook of ours saw (Windows had taken them away) tells
    // nothing about what the hook knows of the Tab.
    if (hooked) noteTab(key, down, time, presses);
    noteAlt(key, down, swallowed);
}

// An Alt key-up the hook thread sent carries what the held-back one came
// with: its scan code and its extended flag.
void checkSentAltKeyUps(size_t sentBefore) {
    const std::vector<sim::SyntheticKey> sent = sim::syntheticKeys();
    for (size_t i = sentBefore; i < sent.size(); ++i) {
        if (!isAltKey(sent[i].virtualKey)) continue;
        const auto held =
            std::find_if(heldBackAs.begin(), heldBackAs.end(),
                         [&](const HeldBackAs& h) { return h.key == sent[i].virtualKey; });
        require(held != heldBackAs.end(), "an Alt key-up is sent only for one held back");
        require(sent[i].scanCode == held->scanCode,
                "a held-back Alt key-up goes on with its scan code");
        const bool extended = (sent[i].flags & KEYEVENTF_EXTENDEDKEY) != 0;
        require(extended == held->extended, "a held-back Alt key-up keeps its extended flag");
    }
    heldBackAs.clear();
}

// The hook thread sends the mask it owes, and the Alt key-ups held back.
void hookThreadTurn() {
    const size_t sentBefore = sim::syntheticKeys().size();
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) handleHookThreadMessage(message);
    for (DWORD key : heldBackAltKeys) {
        require(!sim::keyIsDown(key), "an Alt key-up held back is sent after the mask");
    }
    heldBackAltKeys.clear();
    checkSentAltKeyUps(sentBefore);
}

void hookOnly(FuzzedDataProvider& input) {
    const int code =
        input.ConsumeProbability<double>() < 0.9 ? HC_ACTION : input.ConsumeIntegral<int>();
    const WPARAM message =
        input.ConsumeProbability<double>() < 0.9
            ? kMessages[input.ConsumeIntegralInRange<size_t>(0, kMessages.size() - 1)]
            : input.ConsumeIntegral<uint32_t>();
    KBDLLHOOKSTRUCT event{};
    event.vkCode = pickKey(input);
    event.scanCode = input.ConsumeIntegral<uint8_t>();
    event.flags = input.ConsumeIntegral<uint8_t>();
    event.time = nowMs();
    const bool ownKey = input.ConsumeProbability<double>() < 0.1;
    if (ownKey) event.dwExtraInfo = kMaskSignature;
    const bool altWasDown = altIsDown();
    const int32_t presses = switchSignals.pressCount.load();
    const uint8_t altHeld = switchSignals.altHeld.load();
    const LRESULT answer = keyboardHookProc(code, message, reinterpret_cast<LPARAM>(&event));
    require(answer == 0 || answer == 1, "an event is swallowed or passed on");
    if (ownKey) {
        require(answer == 0, "the hook's own keys pass on");
        require(
            switchSignals.pressCount.load() == presses && switchSignals.altHeld.load() == altHeld,
            "the hook's own keys change no signal");
        return;
    }
    const bool action = code == HC_ACTION;
    const bool keyDown = action && (message == WM_KEYDOWN || message == WM_SYSKEYDOWN);
    const bool keyUp = action && (message == WM_KEYUP || message == WM_SYSKEYUP);
    const bool tabDown = keyDown && event.vkCode == VK_TAB;
    checkSwallowed(answer == 1, tabDown, keyUp && isAltKey(event.vkCode), altWasDown, event.time);
    if (keyUp && isAltKey(event.vkCode) && answer == 1) {
        noteHeldBackAs(event.vkCode, event.scanCode, (event.flags & LLKHF_EXTENDED) != 0);
    }
    if (keyDown && isAltKey(event.vkCode)) {
        lastAltDownSeen = event.time;
        noteAlt(event.vkCode, true, false);  // a key-up held back for it is dropped
    }
    if (keyDown || keyUp) noteTab(event.vkCode, keyDown, event.time, presses);
}

void pastTheHook(FuzzedDataProvider& input) {
    const DWORD key = pickKeyboardKey(input);
    const bool down = input.ConsumeBool();
    const std::vector<HHOOK> hooks = sim::installedHookHandles();
    for (HHOOK hook : hooks) sim::takeHookAway(hook);
    sim::pressKey(key, down);
    removeHooks();
    installHook();
}

void checkSignals() {
    const int32_t presses = switchSignals.pressCount.load();
    require(presses >= 0 && presses <= 2, "pressCount stays within 0..2");
    require(presses == 0 || switchSignals.switchPending.load() == 1,
            "never presses counted without a pending switch");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    startAfresh();
    bool dispatching = false;
    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeEnum<Event>()) {
            case Event::UserKey:
                userKey(input);
                break;
            case Event::HookOnly:
                hookOnly(input);
                break;
            case Event::PastTheHook:
                pastTheHook(input);
                break;
            case Event::TimePasses:
                sim::advance(input.ConsumeIntegralInRange<int64_t>(0, 1000) * kMs);
                break;
            case Event::SwitchFoundDue:
                if (!dispatching && switchIsDue(sim::now())) {
                    const int32_t presses = switchSignals.pressCount.load();
                    require(presses == 1 || presses == 2, "a due switch carries one press or two");
                    dispatching = true;
                }
                break;
            case Event::SignalsCleared:
                if (dispatching) clearSwitchSignals();
                dispatching = false;
                break;
            case Event::WalkthroughStep:
                if (!dispatching) raiseWalkthroughSwitch();
                break;
            case Event::HookThreadTurn:
                hookThreadTurn();
                break;
            case Event::FreshHookIn:
                freshHookIn();
                break;
            case Event::OldHookOut:
                oldHookOut();
                break;
            case Event::HooksTakenAway:
                sim::takeHooksAway();
                break;
        }
        checkSignals();
    }
    hookThreadTurn();
    removeHooks();
    setMaskThread(0);
    return 0;
}
