#include "hook/alt_mask.h"

#include <atomic>
#include <cstdint>

// Why the mask always comes between Alt down and Alt up, whatever the order in
// which the hook thread gets to it:
//
// - The hook procedure marks the mask as owed before it posts the request,
//   and the hook thread clears that mark only after it has sent the mask.
// - An Alt key-up that reaches the hook while the mark is set is held back
//   (swallowed) and noted in the same variable by a compare-and-swap that
//   needs the mark. The hook thread, after the mask, takes the mark and the
//   noted key-ups in one exchange and sends those key-ups itself. So a
//   key-up is either held back before that exchange, and sent after the
//   mask, or it finds no mark and passes on after the mask was sent.
// - On the real system the hook procedure and the hook thread are one
//   thread; in the simulated desktop they may be two, and the argument holds
//   all the same.

namespace {

constexpr uint32_t kOwed = 0x01;       // the request is posted, the mask not yet sent
constexpr uint32_t kMasked = 0x02;     // this Alt press has had its mask asked for
constexpr uint32_t kHeldMenu = 0x04;   // VK_MENU key-up held back
constexpr uint32_t kHeldLeft = 0x08;   // VK_LMENU key-up held back
constexpr uint32_t kHeldRight = 0x10;  // VK_RMENU key-up held back

// Beside each held-back key-up, in the same variable, what it came with: its
// scan code and whether it was extended (the right Alt), so that it is sent
// on as the keyboard sent it. Programs that read scan codes rather than
// virtual keys (remote desktops, virtual machines, games) would otherwise
// never see that Alt go up. Nine bits a key, after the five above.
constexpr int kFirstFieldShift = 5;
constexpr int kKeyFieldBits = 9;
constexpr uint32_t kKeyFieldMask = 0x1FF;
constexpr uint32_t kExtendedBit = 0x100;

std::atomic<uint32_t> maskState{0};
std::atomic<DWORD> maskThread{0};

struct AltKeySlot {
    BYTE key;
    uint32_t heldBit;
    int fieldShift;
};
constexpr AltKeySlot kAltKeySlots[] = {
    {VK_MENU, kHeldMenu, kFirstFieldShift},
    {VK_LMENU, kHeldLeft, kFirstFieldShift + kKeyFieldBits},
    {VK_RMENU, kHeldRight, kFirstFieldShift + 2 * kKeyFieldBits}};
static_assert(kFirstFieldShift + 3 * kKeyFieldBits <= 32, "every field fits the one variable");

const AltKeySlot& slotFor(DWORD key) {
    if (key == VK_LMENU) return kAltKeySlots[1];
    if (key == VK_RMENU) return kAltKeySlots[2];
    return kAltKeySlots[0];
}

// The held bit of the key and its field together: what is cleared when the
// key is down again or its key-up has been sent.
uint32_t wholeSlot(const AltKeySlot& slot) {
    return slot.heldBit | (kKeyFieldMask << slot.fieldShift);
}

// Clears `remove`, then sets `add`, when `condition` holds of the state;
// true when it held.
template <typename Condition>
bool changeState(Condition condition, uint32_t add, uint32_t remove) {
    uint32_t seen = maskState.load(std::memory_order_relaxed);
    do {
        if (!condition(seen)) return false;
    } while (!maskState.compare_exchange_weak(
        seen, (seen & ~remove) | add, std::memory_order_acq_rel, std::memory_order_relaxed));
    return true;
}

void sendOwnKey(BYTE key, BYTE scanCode, DWORD flags) {
    keybd_event(key, scanCode, flags, kMaskSignature);
}

// A held-back key-up goes out with the scan code and extended flag it came with.
void sendHeldKeyUp(const AltKeySlot& slot, uint32_t seen) {
    const uint32_t field = (seen >> slot.fieldShift) & kKeyFieldMask;
    const DWORD extended = (field & kExtendedBit) != 0 ? KEYEVENTF_EXTENDEDKEY : 0;
    sendOwnKey(slot.key, static_cast<BYTE>(field & 0xFF), KEYEVENTF_KEYUP | extended);
}

// The mask key has no scan code of its own and needs none.
void sendOwedMask() {
    sendOwnKey(kMaskKey, 0, 0);
    sendOwnKey(kMaskKey, 0, KEYEVENTF_KEYUP);
    uint32_t seen = maskState.load(std::memory_order_relaxed);
    while (!maskState.compare_exchange_weak(seen, seen & kMasked, std::memory_order_acq_rel,
                                            std::memory_order_relaxed)) {
    }
    for (const AltKeySlot& slot : kAltKeySlots) {
        if ((seen & slot.heldBit) != 0) sendHeldKeyUp(slot, seen);
    }
}

}  // namespace

bool owesMaskForSwallowedTab() {
    return changeState([](uint32_t s) { return (s & kMasked) == 0; }, kOwed | kMasked, 0);
}

void dropOwedMask() {
    maskState.fetch_and(~(kOwed | kMasked), std::memory_order_acq_rel);
}

bool holdBackAltKeyUp(DWORD key, DWORD scanCode, bool extended) {
    const AltKeySlot& slot = slotFor(key);
    const uint32_t field = (scanCode & 0xFF) | (extended ? kExtendedBit : 0);
    return changeState([](uint32_t s) { return (s & kOwed) != 0; },
                       slot.heldBit | (field << slot.fieldShift), wholeSlot(slot));
}

// Every Alt key-down comes here, the keyboard's repeats too: nothing is
// written when there is nothing to forget.
void altWentDown(DWORD key) {
    const uint32_t forget = kMasked | wholeSlot(slotFor(key));
    changeState([forget](uint32_t s) { return (s & forget) != 0; }, 0, forget);
}

void setMaskThread(DWORD threadId) {
    maskThread.store(threadId, std::memory_order_relaxed);
}

bool requestMask() {
    const DWORD thread = maskThread.load(std::memory_order_relaxed);
    return thread != 0 && PostThreadMessageW(thread, kSendMaskMessage, 0, 0) != 0;
}

bool handleHookThreadMessage(const MSG& message) {
    if (message.hwnd != nullptr || message.message != kSendMaskMessage) return false;
    sendOwedMask();
    return true;
}

void resetAltMask() {
    maskState.store(0);
}
