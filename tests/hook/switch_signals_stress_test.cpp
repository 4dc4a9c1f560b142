// Two threads hammer the switch signals the way the hook thread and the
// switch loop do, to show that a counted press is never left behind without
// a pending switch (after which every Tab would be swallowed for nothing).
// Rounds: VELMORA_STRESS_ROUNDS (default 2,000,000).
#include "hook/keyboard_hook.h"

#include "engine/switch_dispatch.h"
#include "hook/switch_signals.h"
#include "hook_events.h"
#include "support/desktop_test.h"
#include "support/environment_numbers.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <string>
#include <thread>

namespace {

constexpr int64_t kDefaultRounds = 2'000'000;
constexpr int64_t kRoundsPerEpoch = 20'000;

// Both threads start together, so that their rounds overlap.
class StartLine {
public:
    void arrive() {
        arrived_.fetch_add(1);
        while (arrived_.load() < 2) {
            std::this_thread::yield();
        }
    }

private:
    std::atomic<int> arrived_{0};
};

// What the two threads saw over all rounds. The hook thread and the loop
// thread write different fields, and read them only after both have ended.
struct StressResult {
    int64_t tabsPassedOn = 0;     // hook: Tabs with Alt held that were not swallowed
    int32_t highestCount = 0;     // loop: highest pressCount read at a dispatch
    int64_t dueWithoutPress = 0;  // loop: due switches that carried no press
    int64_t staleDeadlines = 0;   // loop: due switches with a deadline already dispatched
    int64_t dispatches = 0;
    int64_t actsWithoutPress = 0;  // loop: dispatches without a press that moved a window
};

// Notepad in front and paint beside it, as the last refresh listed them: a
// dispatch that acts either brings paint forward or shows the cue on notepad.
struct TwoListedWindows {
    TwoListedWindows() {
        notepad = sim::addAppWindow(L"Untitled - Notepad", L"C:\\Windows\\System32\\notepad.exe");
        const HWND paint =
            sim::addAppWindow(L"Untitled - Paint", L"C:\\Windows\\System32\\mspaint.exe");
        sim::clickWindow(notepad);
        loop.windowList = {WindowEntry{notepad, "", "Untitled - Notepad"},
                           WindowEntry{paint, "", "Untitled - Paint"}};
    }

    // True when the dispatch brought a window forward or showed the cue.
    bool dispatchActs() {
        const size_t requests = sim::foregroundRequests().size();
        const size_t shows = sim::showCalls().size();
        dispatchSwitch(loop, notepad);
        return sim::foregroundRequests().size() != requests || sim::showCalls().size() != shows;
    }

    SwitchLoopState loop;
    HWND notepad = nullptr;
};

class SwitchSignalsStressTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        // The user holds Alt: the hook has seen it and the key state shows it.
        sim::pressKey(VK_LMENU, true);
        switchSignals.altHeld = 1;
    }

    // Stuck: presses counted while no switch is pending.
    static void assertNotStuck(int64_t epoch) {
        const int32_t count = switchSignals.pressCount.load();
        const uint8_t pending = switchSignals.switchPending.load();
        ASSERT_LE(count, 2) << "epoch " << epoch;
        ASSERT_GE(count, 0) << "epoch " << epoch;
        ASSERT_TRUE(count == 0 || pending == 1)
            << "epoch " << epoch << ": pressCount " << count << " with switchPending 0";
    }

    // The rounds, in epochs of a hook thread and a loop thread that start
    // together; each round calls its thread's body with the round's number.
    // After every epoch the signals must not be stuck.
    template <typename HookRound, typename LoopRound>
    static void runEpochs(HookRound hookRound, LoopRound loopRound) {
        const int64_t rounds =
            positiveCountFromEnvironment("VELMORA_STRESS_ROUNDS", kDefaultRounds);
        const int64_t epochs = (rounds + kRoundsPerEpoch - 1) / kRoundsPerEpoch;
        for (int64_t epoch = 0; epoch < epochs; ++epoch) {
            StartLine start;
            std::thread hook([&] {
                start.arrive();
                for (int64_t round = 0; round < kRoundsPerEpoch; ++round) hookRound(round);
            });
            std::thread loop([&] {
                start.arrive();
                for (int64_t round = 0; round < kRoundsPerEpoch; ++round) loopRound(round);
            });
            hook.join();
            loop.join();
            assertNotStuck(epoch);
            if (HasFatalFailure()) return;
        }
    }
};

// A walkthrough raise can race the first Tab of a sequence and leave a switch
// pending with no press counted; the dispatch of such a switch moves nothing.
TEST_F(SwitchSignalsStressTest, HookAndLoopTogether_NeverLeavePressesWithoutAPendingSwitch) {
    StressResult result;
    TwoListedWindows desktop;
    ASSERT_NO_FATAL_FAILURE(runEpochs(
        [&](int64_t) {
            if (sendToHook(VK_TAB, WM_SYSKEYDOWN) != 1) ++result.tabsPassedOn;
        },
        [&](int64_t round) {
            if (round % 97 == 0) raiseWalkthroughSwitch();
            if (switchIsDue(LLONG_MAX)) {
                // Only the loop lowers a count while a switch is pending, so a
                // count of 0 read here is the one the dispatch reads.
                const int32_t count = switchSignals.pressCount.load();
                result.highestCount = std::max(result.highestCount, count);
                if (count == 0) {
                    ++result.dueWithoutPress;
                    if (desktop.dispatchActs()) ++result.actsWithoutPress;
                }
                clearSwitchSignals();
            }
        }));
    EXPECT_EQ(result.tabsPassedOn, 0);
    EXPECT_LE(result.highestCount, 2);
    EXPECT_EQ(result.actsWithoutPress, 0)
        << "of " << result.dueWithoutPress << " due switches without a press";
    RecordProperty("dueWithoutPress", std::to_string(result.dueWithoutPress));
}

// With key presses alone (no walkthrough), every due switch carries one or two
// presses and the deadline of its own sequence: each press that opens a
// sequence here is stamped with a later clock reading than the one before.
TEST_F(SwitchSignalsStressTest, LoopNeverSeesAPendingSwitchWithAnEarlierSequencesDeadline) {
    std::atomic<int64_t> clock{0};
    int64_t lastDispatchedDeadline = LLONG_MIN;
    StressResult result;
    ASSERT_NO_FATAL_FAILURE(runEpochs(
        [&](int64_t) { countSwitchPress(clock.fetch_add(1, std::memory_order_relaxed) + 1); },
        [&](int64_t) {
            if (!switchIsDue(LLONG_MAX)) return;
            const int64_t deadline = switchSignals.switchDeadline.load();
            const int32_t count = switchSignals.pressCount.load();
            if (deadline <= lastDispatchedDeadline) ++result.staleDeadlines;
            if (count < 1) ++result.dueWithoutPress;
            result.highestCount = std::max(result.highestCount, count);
            lastDispatchedDeadline = deadline;
            ++result.dispatches;
            clearSwitchSignals();
        }));
    EXPECT_EQ(result.staleDeadlines, 0);
    EXPECT_EQ(result.dueWithoutPress, 0);
    EXPECT_LE(result.highestCount, 2);
    EXPECT_GT(result.dispatches, 0);
}

}  // namespace
