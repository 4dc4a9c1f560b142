#pragma once

#include <atomic>
#include <cstdint>

constexpr int64_t kDoublePressWindowNs = 300'000'000;
constexpr int32_t kPressCap = 2;

// What the hook thread and the switch loop share; each field is one atomic.
struct SwitchSignals {
    std::atomic<int32_t> pressCount{0};
    std::atomic<uint8_t> altHeld{0};
    std::atomic<uint8_t> switchPending{0};
    std::atomic<uint8_t> demoOrderRequested{0};
    std::atomic<int64_t> switchDeadline;
};
extern SwitchSignals switchSignals;

// Hook thread: one Alt+Tab press at the given clock reading.
void countSwitchPress(int64_t now);
// Hook thread: one Alt+Tab press now; the clock is read only when the press
// opens a sequence.
void countSwitchPress();
// Main thread: a walkthrough step raises a single press without a deadline.
void raiseWalkthroughSwitch();
// Main thread, after every dispatch.
void clearSwitchSignals();
// Main thread, the wait test: pending and strictly past its deadline.
bool switchIsDue(int64_t now);
