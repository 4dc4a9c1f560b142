// The cycle of the switch loop: when a raised switch is carried out, how the
// main thread's messages are served, the idle prompts, and a desktop with no
// foreground window.
#include "engine/engine_scenario.h"
#include "hook/switch_signals.h"

namespace {

class SwitchLoopTest : public DemoAppsScenario {
protected:
    void SetUp() override {
        DemoAppsScenario::SetUp();
        startWith(notepad);
    }
    int64_t deadline() const { return switchSignals.switchDeadline.load(); }
};

TEST_F(SwitchLoopTest, AltTab_LandsOnlyAtTheFirstCycleStrictlyPastTheDeadline) {
    altTab();
    ASSERT_EQ(deadline(), sim::now() + 300 * kMs);

    sim::advance(deadline() - sim::now());  // the clock reads the deadline exactly
    cycle();
    EXPECT_EQ(front(), notepad) << "a deadline equal to the clock is not yet passed";
    EXPECT_EQ(sim::now(), deadline() + 100 * kMs) << "a waiting cycle pauses 100 ms";
    EXPECT_EQ(switchSignals.switchPending.load(), 1);

    cycle();
    EXPECT_EQ(front(), paint);
    EXPECT_EQ(sim::now(), deadline() + 100 * kMs) << "a dispatching cycle does not pause";
    EXPECT_EQ(switchSignals.pressCount.load(), 0);
    EXPECT_EQ(switchSignals.switchPending.load(), 0);
}

TEST_F(SwitchLoopTest, AltTab_RoundTrip_LandsWithin300To400Ms) {
    const int64_t pressed = sim::now();
    altTab();
    while (front() == notepad && sim::now() < pressed + 2 * kSeconds) cycle();
    EXPECT_EQ(front(), paint);
    EXPECT_GT(sim::now(), pressed + 300 * kMs);
    EXPECT_LE(sim::now(), pressed + 400 * kMs);
}

TEST_F(SwitchLoopTest, QueuedMessages_AreServedOnePerCycle_AndTheSwitchWaitsForAnEmptyQueue) {
    const HWND ours = openCountingWindow();
    ASSERT_NE(ours, nullptr);
    altTab();
    sim::advance(301 * kMs);  // the switch is due
    for (int i = 0; i < 3; ++i) PostMessageW(ours, WM_USER, 0, 0);

    struct Expected {
        int served;
        HWND front;
    };
    const Expected afterCycle[] = {{1, notepad}, {2, notepad}, {3, paint}};
    for (const Expected& expected : afterCycle) {
        SCOPED_TRACE(expected.served);
        const int64_t before = sim::now();
        cycle();
        EXPECT_EQ(countedMessages(), expected.served);
        EXPECT_EQ(front(), expected.front);
        EXPECT_EQ(sim::now() - before, expected.front == notepad ? 100 * kMs : 0);
    }
    EXPECT_EQ(sim::queuedMessages(), 0);
}

TEST_F(SwitchLoopTest, NoForegroundWindow_PausesWithoutServingMessagesOrTouchingTheSignals) {
    const HWND ours = openCountingWindow();
    altTab();
    sim::advance(500 * kMs);
    PostMessageW(ours, WM_USER, 0, 0);
    sim::clearForeground();  // the workstation is locked
    const size_t requests = foregroundRequestsSoFar();

    for (int i = 0; i < 5; ++i) {
        const int64_t before = sim::now();
        cycle();
        EXPECT_EQ(sim::now() - before, 100 * kMs) << "the loop must not spin a core";
    }
    EXPECT_EQ(countedMessages(), 0);
    EXPECT_EQ(sim::queuedMessages(), 1);
    EXPECT_EQ(switchSignals.pressCount.load(), 1);
    EXPECT_EQ(switchSignals.switchPending.load(), 1);
    EXPECT_EQ(foregroundRequestsSoFar(), requests);

    sim::clickWindow(notepad);  // unlocked: the waiting switch goes ahead
    cycles(2);
    EXPECT_EQ(countedMessages(), 1);
    EXPECT_EQ(front(), paint);
}

// ---- Idle prompts ----------------------------------------------------------------

class IdlePromptTest : public SwitchLoopTest {
protected:
    void SetUp() override {
        SwitchLoopTest::SetUp();
        setUpTime = sim::now() - 100 * kMs;  // startWith ran one idle cycle
        recordIdlePrompts();
    }
    int64_t setUpTime = 0;
};

TEST_F(IdlePromptTest, WithoutASwitch_BothPromptsComeOnce_TwoMinutesAfterSetUp) {
    runUntil(setUpTime + 120 * kSeconds - 1);
    EXPECT_TRUE(idlePromptTimes.empty()) << "the prompts came early";
    runUntil(setUpTime + 600 * kSeconds);
    ASSERT_EQ(idlePromptTimes.size(), 2u) << "the purchase question, then the trial question";
    EXPECT_EQ(idlePromptTimes[0], setUpTime + 120 * kSeconds) << "at 120 s exactly, not after";
    EXPECT_EQ(idlePromptTimes[1], idlePromptTimes[0]);
}

TEST_F(IdlePromptTest, AfterASwitch_ThePromptsCome120SecondsAfterIt_AndNeverAgain) {
    runUntil(setUpTime + 90 * kSeconds);
    altTab();
    while (front() == notepad) cycle();
    ASSERT_NO_FATAL_FAILURE(expectPromptsTwoMinutesAfter(sim::now()));

    altTab();  // another switch does not bring them back
    letSwitchLand();
    runUntil(sim::now() + 300 * kSeconds);
    EXPECT_EQ(idlePromptTimes.size(), 2u);
}

}  // namespace
