// The generated desktops and users have the shape the benchmark promises.
#include "bench/predict/workload.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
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

// The events that are not title changes: the user's switches and the
// windows that open and close.
std::vector<std::pair<int64_t, int>> userEvents(const Trace& trace) {
    std::vector<std::pair<int64_t, int>> events;
    for (const TraceEvent& event : trace.events) {
        if (event.kind != EventKind::Retitle) events.emplace_back(event.timeNs, event.window);
    }
    return events;
}

WorkloadSpec countingWorkload(double share) {
    WorkloadSpec desc;
    desc.regime = Regime::Toggle;  // opens and closes windows, so late windows count too
    desc.windows = 8;
    desc.switches = 1000;
    desc.countingShare = share;
    return desc;
}

TEST(Workload, WindowsThatCountLeaveTheUsersSwitchesAsTheyWere) {
    const Trace plain = generateWorkload(countingWorkload(0.0));
    const Trace counting = generateWorkload(countingWorkload(0.5));
    EXPECT_EQ(userEvents(counting), userEvents(plain));
    EXPECT_EQ(userEvents(plain).size(), plain.events.size()) << "no window counts at share 0";
    EXPECT_GT(counting.events.size(), plain.events.size());
}

// The count moves on by one each time, every 5 s on average, for as long as
// the window is open; the title stays the window's own after the count.
TEST(Workload, ACountingWindowsTitleMovesOnByOneEveryFewSeconds) {
    const Trace trace = generateWorkload(countingWorkload(0.5));
    std::map<int, std::string> titleNow;
    std::map<int, int64_t> openedAt;
    std::map<int, int> ticks;
    int64_t counted = 0;  // window-nanoseconds of counting
    int64_t last = 0;
    for (const TraceEvent& event : trace.events) {
        ASSERT_GE(event.timeNs, last) << "events in the order of their times";
        last = event.timeNs;
        const int window = event.window;
        if (event.kind == EventKind::Open) titleNow[window] = trace.windows[window].title;
        if (event.kind == EventKind::Open && titleNow[window][0] == '(') openedAt[window] = last;
        if (event.kind == EventKind::Close && openedAt.count(window)) {
            counted += last - openedAt[window];
            openedAt.erase(window);
        }
        if (event.kind != EventKind::Retitle) continue;
        ASSERT_EQ(openedAt.count(window), 1u) << "only an open window that counts retitles";
        const std::string& before = titleNow[window];
        const size_t close = before.find(") ");
        const int count = std::stoi(before.substr(1, close - 1));
        EXPECT_EQ(event.title, "(" + std::to_string(count + 1) + before.substr(close));
        titleNow[window] = event.title;
        ++ticks[window];
    }
    for (const auto& [window, since] : openedAt) counted += last - since;
    int total = 0;
    for (const auto& [window, count] : ticks) total += count;
    EXPECT_NEAR(counted / 1e9 / total, kCountTickSeconds, 0.5);
}

TEST(Workload, TheShareOfWindowsThatCountIsTheShareAskedFor) {
    for (double share : {0.25, 0.5, 1.0}) {
        const Trace trace = generateWorkload(countingWorkload(share));
        int atStart = 0;
        int counting = 0;
        for (const TraceEvent& event : trace.events) {
            if (event.kind != EventKind::Open || event.timeNs > 0) continue;
            atStart += 1;
            counting += trace.windows[event.window].title[0] == '(';
        }
        EXPECT_EQ(counting, static_cast<int>(share * atStart)) << share;
    }
}

TEST(Workload, ATraceOfCountingWindowsReadsBackAsTheTraceFormatSays) {
    const Trace trace = generateWorkload(countingWorkload(0.5));
    std::ostringstream written;
    writeTrace(written, trace);
    std::istringstream in(written.str());
    Trace reread;
    TraceError error;
    ASSERT_TRUE(parseTrace(in, "counting.trace", reread, error)) << describe(error);
    ASSERT_EQ(reread.events.size(), trace.events.size());
    for (size_t i = 0; i < trace.events.size(); ++i) {
        EXPECT_EQ(reread.events[i].title, trace.events[i].title) << "event " << i;
    }
}

}  // namespace
