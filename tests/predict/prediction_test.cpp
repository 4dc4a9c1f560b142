// What the benchmark must show before its figures can be trusted: the demo
// rules beat recency on the demo round, recency wins a plain toggle, the
// oracle is perfect where every window has one successor, and a replay is
// repeatable.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/predict/baselines.h"
#include "bench/predict/comparison.h"
#include "bench/predict/replay.h"
#include "bench/predict/workload.h"
#include "support/desktop_test.h"

namespace {

constexpr int64_t kSecond = 1'000'000'000;

// A trace of windows opened at time 0, then the given switches 20 s apart.
Trace traceOf(const std::vector<TraceWindow>& windows, const std::vector<int>& switches,
              EventKind kind = EventKind::AltTab) {
    Trace trace;
    trace.windows = windows;
    for (int i = 0; i < static_cast<int>(windows.size()); ++i) {
        trace.events.push_back({0, EventKind::Open, i, 0, {}});
    }
    int64_t time = 0;
    for (int target : switches) {
        time += 20 * kSecond;
        trace.events.push_back({time, kind, target, 0, {}});
    }
    return trace;
}

const std::vector<TraceWindow> kSixWindows = {
    {"w1", "notepad", "Untitled - Notepad"},   {"w2", "mspaint", "Untitled - Paint"},
    {"w3", "explorer", "Documents"},           {"w4", "code", "Project 1 - Visual Studio Code"},
    {"w5", "chrome", "Inbox - Google Chrome"}, {"w6", "slack", "general - Slack"}};

std::vector<int> repeated(const std::vector<int>& round, int times) {
    std::vector<int> all;
    for (int i = 0; i < times; ++i) all.insert(all.end(), round.begin(), round.end());
    return all;
}

class PredictionTest : public DesktopTest {};

class DemoRound : public PredictionTest, public ::testing::WithParamInterface<int> {};

TEST_P(DemoRound, RulesHitAlmostEveryFirstPressWhileRecencyAlmostNever) {
    WorkloadSpec desc;
    desc.regime = Regime::Demo;
    desc.windows = GetParam();
    desc.switches = 45;
    const Comparison c = compareSwitchers(generateWorkload(desc), UserModel{});
    ASSERT_GE(c.program.switches, 40);
    EXPECT_GE(percent(c.program.firstPressHits, c.program.switches), 95.0);
    EXPECT_LE(percent(c.recent.firstPressHits, c.recent.switches), 5.0);
    EXPECT_EQ(c.program.notReached, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DemoRound, ::testing::Values(5, 15));

TEST_F(PredictionTest, RecencyHitsEveryFirstPressOfATwoWindowToggle) {
    const Trace toggle = traceOf({kSixWindows[0], kSixWindows[3]}, repeated({0, 1}, 10));
    const Comparison c = compareSwitchers(toggle, UserModel{});
    ASSERT_EQ(c.recent.switches, 20);
    EXPECT_EQ(c.recent.firstPressHits, c.recent.switches);
    EXPECT_EQ(c.recent.tabs, c.recent.switches);
    EXPECT_DOUBLE_EQ(perSwitch(c.recent.seconds, c.recent.switches), 2 * kKeystrokeSeconds);
}

TEST_F(PredictionTest, RecencyCostsOneTabPerPlaceInTheRecencyOrder) {
    // w1 in front, then w2, w3 behind it: going to w3 takes two Tabs and misses the first.
    const Outcomes outcomes = replayMostRecentlyUsed(traceOf(kSixWindows, {1, 2, 0, 1}));
    ASSERT_EQ(outcomes.size(), 4u);
    EXPECT_EQ(outcomes[0].tabs, 4);  // four windows were opened after w2
    EXPECT_EQ(outcomes[3].tabs, 2);
    EXPECT_FALSE(outcomes[3].firstPressHit);
    EXPECT_EQ(outcomes[3].wrongWindows, 0) << "the system's list brings nothing forward";
}

// w6 is in front; w5 is the first entry of the system's list, w1 the fifth.
TEST_F(PredictionTest, LookingAtTheSystemsList_CostsOneLookOnlyWhenTheTargetIsPastItsFirstEntry) {
    const Trace trace = traceOf(kSixWindows, {4, 5, 0});
    const Outcomes blind = replayMostRecentlyUsed(trace, AltTabReading::Blind);
    const Outcomes looking = replayMostRecentlyUsed(trace, AltTabReading::LookingAtList);
    ASSERT_EQ(looking.size(), 3u);
    const int tabs[] = {1, 1, 5};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(looking[i].tabs, tabs[i]);
        EXPECT_DOUBLE_EQ(blind[i].seconds(), (1 + tabs[i]) * kKeystrokeSeconds);
    }
    EXPECT_DOUBLE_EQ(looking[0].seconds(), blind[0].seconds()) << "the first entry: no look";
    EXPECT_DOUBLE_EQ(looking[2].seconds(), blind[2].seconds() + kLookSeconds)
        << "one look for the whole switch, not one per Tab";
}

TEST_F(PredictionTest, OracleHitsEveryFirstPressWhenEachWindowHasOneSuccessor) {
    const Trace cycle = traceOf(kSixWindows, repeated({0, 1, 2, 3}, 8));
    const Comparison c = compareSwitchers(cycle, UserModel{});
    EXPECT_EQ(c.oracle.firstPressHits, c.oracle.switches);
    EXPECT_EQ(c.oracle.wrongWindows, 0);
    EXPECT_LT(c.recent.firstPressHits, c.recent.switches) << "a cycle of four defeats recency";
}

TEST_F(PredictionTest, OracleFallsBackToCorrectionsWhenAWindowHasSeveralSuccessors) {
    // From w1 the user goes to w2 twice and to w3 once.
    const Outcomes outcomes =
        replayHindsightOracle(traceOf(kSixWindows, {0, 1, 0, 1, 0, 2}), UserModel{});
    const SwitchOutcome& toW3 = outcomes.back();
    EXPECT_FALSE(toW3.firstPressHit);
    EXPECT_TRUE(toW3.reached);
    EXPECT_EQ(toW3.gestures, 2);
    EXPECT_EQ(toW3.tabs, 3);
    EXPECT_EQ(toW3.wrongWindows, 1);
}

TEST_F(PredictionTest, MouseSwitchesAreReplayedButNotScored) {
    const Trace byMouse = traceOf(kSixWindows, repeated({0, 1, 2}, 3), EventKind::Mouse);
    const Comparison c = compareSwitchers(byMouse, UserModel{});
    EXPECT_EQ(c.program.switches, 0);
    EXPECT_EQ(c.recent.switches, 0);
}

TEST_F(PredictionTest, ProgramLearnsACycleThatItsRulesDoNotKnow) {
    // code -> chrome -> slack -> code: no rule names them, so z-order decides
    // until double presses have taught the successors.
    const Outcomes outcomes =
        replayThroughProgram(traceOf(kSixWindows, repeated({3, 4, 5}, 6)), UserModel{});
    ASSERT_EQ(outcomes.size(), 18u);
    int lateHits = 0;
    for (size_t i = 9; i < outcomes.size(); ++i) lateHits += outcomes[i].firstPressHit;
    EXPECT_EQ(lateHits, 9) << "every first press hits once each window's successor is learned";
    for (const SwitchOutcome& outcome : outcomes) EXPECT_TRUE(outcome.reached);
}

void expectSameTally(const Tally& a, const Tally& b) {
    EXPECT_EQ(a.switches, b.switches);
    EXPECT_EQ(a.firstPressHits, b.firstPressHits);
    EXPECT_EQ(a.tabs, b.tabs);
    EXPECT_EQ(a.gestures, b.gestures);
    EXPECT_EQ(a.notReached, b.notReached);
    EXPECT_EQ(a.wrongWindows, b.wrongWindows);
    EXPECT_DOUBLE_EQ(a.seconds, b.seconds);
    EXPECT_EQ(a.regrets, b.regrets);
    EXPECT_EQ(a.changedPicks, b.changedPicks);
    EXPECT_EQ(a.learningHits, b.learningHits);
    EXPECT_EQ(a.recordsKept, b.recordsKept);
    EXPECT_EQ(a.recordsMade, b.recordsMade);
}

// Windows whose count moves on one second before every switch.
Trace withCounts(Trace trace, const std::vector<int>& counting) {
    Trace counted;
    counted.windows = trace.windows;
    int count = 0;
    for (const TraceEvent& event : trace.events) {
        if (event.kind == EventKind::AltTab) {
            ++count;
            for (int window : counting) {
                const std::string title =
                    "(" + std::to_string(count) + ") " + trace.windows[window].title;
                counted.events.push_back(
                    {event.timeNs - kSecond, EventKind::Retitle, window, 0, title});
            }
        }
        counted.events.push_back(event);
    }
    return counted;
}

TEST_F(PredictionTest, TheSystemsAltTabAndTheOracleGoByWindowsNotByTitles) {
    WorkloadSpec desc;
    desc.regime = Regime::Mixed;
    desc.switches = 150;
    const Comparison plain = compareSwitchers(generateWorkload(desc), UserModel{});
    desc.countingShare = 0.5;
    const Comparison counting = compareSwitchers(generateWorkload(desc), UserModel{});
    ASSERT_GT(plain.recent.switches, 100);
    expectSameTally(counting.recent, plain.recent);
    expectSameTally(counting.recentLooking, plain.recentLooking);
    expectSameTally(counting.oracle, plain.oracle);
}

// What a double press teaches is kept under the title the window had; the
// refresh finds the newest lesson of a window again by its handle, so a
// cycle is learned, and learned afresh when the user turns it round, as
// well as with fixed titles; but each title a window was corrected under
// leaves a record of its own, where fixed titles keep one a window.
TEST_F(PredictionTest, ProgramRelearnsACycleOfWindowsThatCountInTheirTitles) {
    std::vector<int> switches = repeated({3, 4, 5}, 5);
    const std::vector<int> turned = repeated({3, 5, 4}, 5);
    switches.insert(switches.end(), turned.begin(), turned.end());
    const Trace cycle = traceOf(kSixWindows, switches);
    const Outcomes plain = replayThroughProgram(cycle, UserModel{});
    const Outcomes counting = replayThroughProgram(withCounts(cycle, {3, 4, 5}), UserModel{});
    ASSERT_EQ(counting.size(), 30u);
    auto lateHits = [](const Outcomes& outcomes) {
        int hits = 0;
        for (size_t i = 24; i < outcomes.size(); ++i) hits += outcomes[i].firstPressHit;
        return hits;
    };
    EXPECT_EQ(lateHits(plain), 6);
    EXPECT_EQ(lateHits(counting), 6);
    for (const SwitchOutcome& outcome : counting) EXPECT_TRUE(outcome.reached);
    EXPECT_EQ(plain.back().recordsKept, 3) << "one record for each window of the cycle";
    EXPECT_EQ(counting.back().recordsKept, 6) << "one record for each title corrected under";
}

// Code in front, the other five windows behind it in the order opened last
// first; its title counts every half second, also while the user corrects.
// The user wants Notepad, the last candidate: a press and four corrections.
TEST_F(PredictionTest, CorrectionsFromAWindowThatCountsWhileTheUserCorrectsWalkOnToTheTarget) {
    Trace trace = traceOf(kSixWindows, {});
    trace.events.push_back({20 * kSecond, EventKind::Mouse, 3, 0, {}});
    for (int count = 1; count <= 60; ++count) {
        const std::string title = "(" + std::to_string(count) + ") " + kSixWindows[3].title;
        trace.events.push_back(
            {30 * kSecond + count * kSecond / 2, EventKind::Retitle, 3, 0, title});
    }
    // Placed by time: the switch at 40 s, the counts before and after it.
    const TraceEvent press{40 * kSecond, EventKind::AltTab, 0, 0, {}};
    const auto at = std::find_if(trace.events.begin(), trace.events.end(),
                                 [&](const TraceEvent& e) { return e.timeNs > press.timeNs; });
    trace.events.insert(at, press);
    const Outcomes outcomes = replayThroughProgram(trace, UserModel{});
    ASSERT_EQ(outcomes.size(), 2u);
    const SwitchOutcome& toNotepad = outcomes.back();
    EXPECT_TRUE(toNotepad.reached) << "the corrections went back and forth";
    EXPECT_EQ(toNotepad.gestures, 5);
    EXPECT_EQ(toNotepad.recordsKept, 1) << "one record, under the title of the press";
    EXPECT_EQ(toNotepad.recordsMade, 1) << "made by the first correction, moved by the others";
}

TEST_F(PredictionTest, ATraceReplayedTwiceGivesTheSameFigures) {
    WorkloadSpec desc;
    desc.regime = Regime::Mixed;
    desc.switches = 80;
    desc.altTabShare = 0.5;
    desc.countingShare = 0.25;
    const Trace trace = generateWorkload(desc);
    UserModel slowTabs;
    slowTabs.secondTabGapNs = 350'000'000;  // where the loop's polling phase matters
    const Comparison first = compareSwitchers(trace, slowTabs);
    const Comparison second = compareSwitchers(trace, slowTabs);
    ASSERT_GT(first.program.switches, 20);
    expectSameTally(first.program, second.program);
    expectSameTally(first.recent, second.recent);
    expectSameTally(first.oracle, second.oracle);
}

}  // namespace
