// The generated desktops and users have the shape the benchmark promises.
#include "bench/predict/workload.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

struct Shape {
    int windowsAtStart = 0;
    std::map<std::string, int> windowsPerApp;
    int sameTitlePairs = 0;
};

Shape shapeAtStart(const Trace& trace) {
    Shape shape;
    std::map<std::string, int> titles;
    for (const TraceEvent& event : trace.events) {
        if (event.timeNs > 0) break;
        const TraceWindow& window = trace.windows[event.window];
        shape.windowsAtStart += 1;
        shape.windowsPerApp[window.app] += 1;
        if (++titles[window.title] == 2) shape.sameTitlePairs += 1;
    }
    return shape;
}

class WorkloadShape : public ::testing::TestWithParam<int> {};

TEST_P(WorkloadShape, HasTheDemoAppsAnAppWithSeveralWindowsAndTwoWindowsWithOneTitle) {
    for (Regime regime : kRegimes) {
        WorkloadSpec desc;
        desc.regime = regime;
        desc.windows = GetParam();
        desc.switches = 50;
        const Shape shape = shapeAtStart(generateWorkload(desc));
        SCOPED_TRACE(regimeName(regime));
        EXPECT_EQ(shape.windowsAtStart, GetParam());
        EXPECT_GE(shape.windowsPerApp.size(), 4u);
        EXPECT_LE(shape.windowsPerApp.size(), 6u);
        for (const char* demo : {"notepad", "mspaint", "explorer"})
            EXPECT_EQ(shape.windowsPerApp.count(demo), 1u);
        const bool severalWindows =
            std::any_of(shape.windowsPerApp.begin(), shape.windowsPerApp.end(),
                        [](const auto& app) { return app.second >= 2 && app.second <= 3; });
        EXPECT_TRUE(severalWindows);
        EXPECT_EQ(shape.sameTitlePairs, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, WorkloadShape, ::testing::Values(5, 8, 12, 15));

TEST(Workload, GapsHaveAMedianNearNineteenSecondsAndStayUnderOneHundredTen) {
    WorkloadSpec desc;
    desc.switches = 2000;
    const Trace trace = generateWorkload(desc);
    std::vector<int64_t> gaps;
    for (size_t i = 1; i < trace.events.size(); ++i) {
        if (trace.events[i].timeNs > trace.events[i - 1].timeNs)
            gaps.push_back(trace.events[i].timeNs - trace.events[i - 1].timeNs);
    }
    ASSERT_GT(gaps.size(), 1900u);
    EXPECT_LT(*std::max_element(gaps.begin(), gaps.end()), 110'000'000'000);
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    EXPECT_NEAR(gaps[gaps.size() / 2] / 1e9, 19.0, 2.0);
}

TEST(Workload, OpensOrClosesAWindowOnAboutTwoPercentOfSteps) {
    WorkloadSpec desc;
    desc.regime = Regime::Toggle;
    desc.switches = 2000;
    const Trace trace = generateWorkload(desc);
    int changes = 0;
    for (const TraceEvent& event : trace.events) {
        const bool change =
            event.kind == EventKind::Close || (event.kind == EventKind::Open && event.timeNs > 0);
        changes += change;
    }
    EXPECT_GE(changes, 20);
    EXPECT_LE(changes, 70);
}

TEST(Workload, TheSameSeedGivesTheSameTraceAndAnotherSeedAnother) {
    WorkloadSpec desc;
    desc.switches = 100;
    const Trace first = generateWorkload(desc);
    const Trace again = generateWorkload(desc);
    desc.seed = 2;
    const Trace other = generateWorkload(desc);
    auto targets = [](const Trace& trace) {
        std::vector<int> windows;
        for (const TraceEvent& event : trace.events) windows.push_back(event.window);
        return windows;
    };
    EXPECT_EQ(targets(first), targets(again));
    EXPECT_NE(targets(first), targets(other));
}

TEST(Workload, ShareOfSwitchesByAltTabIsTheShareAskedFor) {
    WorkloadSpec desc;
    desc.switches = 1000;
    desc.altTabShare = 0.25;
    int keyboard = 0;
    int mouse = 0;
    for (const TraceEvent& event : generateWorkload(desc).events) {
        keyboard += event.kind == EventKind::AltTab;
        mouse += event.kind == EventKind::Mouse;
    }
    EXPECT_NEAR(static_cast<double>(keyboard) / (keyboard + mouse), 0.25, 0.05);
}

}  // namespace
