#include "hook/switch_signals.h"

#include "platform/clock.h"

// Static initialisation: until the first Alt+Tab the deadline is the moment of
// loading, so a walkthrough step is due at the switch loop's next poll.
SwitchSignals switchSignals{{0}, {0}, {0}, {0}, {monotonicNanoseconds()}};

// Why the signals never get stuck with presses counted and no switch pending,
// a state in which every later Tab would be swallowed without a switch:
//
// - pressCount becomes non-zero only by the hook's exchange from 0 to 1 or by
//   the walkthrough's store of 1, and each is followed in program order by
//   switchPending = 1. The hook raises 1 to 2 only by exchange, so a count
//   the loop has cleared is never raised again: that press is lost instead.
// - The loop clears switchPending before pressCount, and its clearing of
//   pressCount is a release that the hook's exchange acquires. So if
//   pressCount is above 0 after the loop's last clearing, a raise came after
//   that clearing of pressCount, hence after its clearing of switchPending,
//   and the raise's own switchPending = 1 comes later still: the last write
//   to switchPending is a 1.
// - A Tab between a dispatch and the clearing either finds switchPending at 1
//   and raises a count that is then cleared (lost), or finds it at 0 while
//   pressCount is not yet 0 and fails its exchange (lost), or finds both at 0
//   and opens a new sequence (counted).
// - The deadline is written only by the press whose exchange moved pressCount
//   from 0 to 1, before that press releases switchPending; the next such
//   exchange needs the loop's clearing, which follows the loop's reading of
//   this deadline. So a loop that sees switchPending = 1 by an acquiring load
//   reads the deadline of that sequence, never one of an earlier sequence. A
//   walkthrough raise keeps whatever deadline is there, on purpose.
//
// The count is never above 2: no write stores more, and the raise to 2 is an
// exchange from 1.

namespace {

template <typename ReadClock>
void countPressAt(ReadClock readClock) {
    if (switchSignals.switchPending.load(std::memory_order_acquire) == 0) {
        int32_t idle = 0;
        if (switchSignals.pressCount.compare_exchange_strong(idle, 1, std::memory_order_acq_rel)) {
            switchSignals.switchDeadline.store(readClock() + kDoublePressWindowNs,
                                               std::memory_order_relaxed);
            switchSignals.switchPending.store(1, std::memory_order_release);
        }
        return;
    }
    int32_t single = 1;
    switchSignals.pressCount.compare_exchange_strong(single, kPressCap, std::memory_order_acq_rel);
}

}  // namespace

void countSwitchPress(int64_t now) {
    countPressAt([now] { return now; });
}

void countSwitchPress() {
    countPressAt(monotonicNanoseconds);
}

void raiseWalkthroughSwitch() {
    switchSignals.pressCount.store(1, std::memory_order_relaxed);
    switchSignals.switchPending.store(1, std::memory_order_release);
}

void clearSwitchSignals() {
    switchSignals.switchPending.store(0, std::memory_order_relaxed);
    switchSignals.pressCount.store(0, std::memory_order_release);
}

bool switchIsDue(int64_t now) {
    return switchSignals.switchPending.load(std::memory_order_acquire) == 1 &&
           switchSignals.switchDeadline.load(std::memory_order_relaxed) < now;
}
