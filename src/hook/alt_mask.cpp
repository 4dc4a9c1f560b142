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

constexpr uint8_t kOwed = 0x01;       // the request is posted, the mask not yet sent
constexpr uint8_t kMasked = 0x02;     // this Alt press has had its mask asked for
constexpr uint8_t kHeldMenu = 0x04;   // VK_MENU key-up held back
constexpr uint8_t kHeldLeft = 0x08;   // VK_LMENU key-up held back
constexpr uint8_t kHeldRight = 0x10;  // VK_RMENU key-up held back

std::atomic<uint8_t> maskState{0};
std::atomic<DWORD> maskThread{0};

uint8_t heldBitFor(DWORD key) {
    if (key == VK_LMENU) return kHeldLeft;
    if (key == VK_RMENU) return kHeldRight;
    return kHeldMenu;
}

// Sets `add` and clears `remove` when `condition` holds of the state; true
// when it held.
template <typename Condition>
bool changeState(Condition condition, uint8_t add, uint8_t remove) {
    uint8_t seen = maskState.load(std::memory_order_relaxed);
    do {
        if (!condition(seen)) return false;
    } while (!maskState.compare_exchange_weak(seen, static_cast<uint8_t>((seen | add) & ~remove),
                                              std::memory_order_acq_rel,
                                              std::memory_order_relaxed));
    return true;
}

void sendOwnKey(BYTE key, bool up) {
    keybd_event(key, 0, up ? KEYEVENTF_KEYUP : 0, kMaskSignature);
}

void sendOwedMask() {
    sendOwnKey(kMaskKey, false);
    sendOwnKey(kMaskKey, true);
    uint8_t seen = maskState.load(std::memory_order_relaxed);
    while (!maskState.compare_exchange_weak(seen, static_cast<uint8_t>(seen & kMasked),
                                            std::memory_order_acq_rel, std::memory_order_relaxed)) {
    }
    if ((seen & kHeldMenu) != 0) sendOwnKey(VK_MENU, true);
    if ((seen & kHeldLeft) != 0) sendOwnKey(VK_LMENU, true);
    if ((seen & kHeldRight) != 0) sendOwnKey(VK_RMENU, true);
}

}  // namespace

bool owesMaskForSwallowedTab() {
    return changeState([](uint8_t s) { return (s & kMasked) == 0; }, kOwed | kMasked, 0);
}

void dropOwedMask() {
    maskState.fetch_and(static_cast<uint8_t>(~(kOwed | kMasked)), std::memory_order_acq_rel);
}

bool holdBackAltKeyUp(DWORD key) {
    return changeState([](uint8_t s) { return (s & kOwed) != 0; }, heldBitFor(key), 0);
}

// Every Alt key-down comes here, the keyboard's repeats too: nothing is
// written when there is nothing to forget.
void altWentDown(DWORD key) {
    const uint8_t forget = static_cast<uint8_t>(kMasked | heldBitFor(key));
    changeState([forget](uint8_t s) { return (s & forget) != 0; }, 0, forget);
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
