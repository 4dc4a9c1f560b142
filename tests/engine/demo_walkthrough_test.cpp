// "Demo Order": the loop walks through the switch order by itself, one switch
// every 1.5 s, until a window it has shown comes back.
#include <ostream>
#include <utility>
#include <vector>

#include "engine/demo_walkthrough.h"
#include "engine/engine_scenario.h"
#include "hook/switch_signals.h"

namespace {

struct Arrival {
    int64_t after;  // since the request
    HWND window;
};

bool operator==(const Arrival& a, const Arrival& b) {
    return a.after == b.after && a.window == b.window;
}

std::ostream& operator<<(std::ostream& out, const Arrival& arrival) {
    return out << arrival.window << " after " << arrival.after << " ns";
}

class DemoWalkthroughTest : public DemoAppsScenario {
protected:
    // The user picks "Demo Order"; cycles run until the walkthrough is over,
    // noting each window that comes forward.
    std::vector<Arrival> walkThrough() {
        requestedAt = sim::now();
        switchSignals.demoOrderRequested = 1;
        std::vector<Arrival> arrivals;
        HWND last = front();
        while (switchSignals.demoOrderRequested.load() != 0 &&
               sim::now() < requestedAt + 60 * kSeconds) {
            cycle();
            if (front() != last) arrivals.push_back({sim::now() - requestedAt, last = front()});
        }
        endedAt = sim::now();
        return arrivals;
    }

    int64_t requestedAt = 0;
    int64_t endedAt = 0;
};

TEST_F(DemoWalkthroughTest, FromNotepad_GoesToPaintThenExplorerThenBack_1point5SecondsApart) {
    startWith(notepad);
    const std::vector<Arrival> expected = {
        {1500 * kMs, paint}, {3000 * kMs, explorer}, {4500 * kMs, notepad}};
    EXPECT_EQ(walkThrough(), expected);
    EXPECT_GE(endedAt - requestedAt, 4500 * kMs) << "it ends at notepad, shown before";
    EXPECT_LE(endedAt - requestedAt, 4600 * kMs);
    EXPECT_TRUE(boxesWithFlags(kNoticeFlags).empty());

    cycles(30);  // and stays ended
    EXPECT_EQ(front(), notepad);
}

TEST_F(DemoWalkthroughTest, AskedAgainAfterItEnded_StartsAfreshFromTheWindowInFront) {
    startWith(notepad);
    walkThrough();
    click(paint);
    const std::vector<Arrival> expected = {
        {1500 * kMs, explorer}, {3000 * kMs, notepad}, {4500 * kMs, paint}};
    EXPECT_EQ(walkThrough(), expected) << "nothing was learned from the first walkthrough";
}

TEST_F(DemoWalkthroughTest, WithNoOtherWindow_EndsAboutOneAndAHalfSecondsAfterTheRequest) {
    sim::destroyWindow(paint);
    sim::destroyWindow(explorer);
    startWith(notepad);
    EXPECT_TRUE(walkThrough().empty());
    EXPECT_GE(endedAt - requestedAt, 1500 * kMs);
    EXPECT_LE(endedAt - requestedAt, 1600 * kMs);
    EXPECT_EQ(front(), notepad);
}

TEST_F(DemoWalkthroughTest, WaitsWhileThereIsNoForegroundWindow) {
    startWith(notepad);
    sim::clearForeground();
    switchSignals.demoOrderRequested = 1;
    runUntil(sim::now() + 10 * kSeconds);
    EXPECT_TRUE(sim::foregroundRequests().empty());
    EXPECT_EQ(switchSignals.demoOrderRequested.load(), 1);

    sim::clickWindow(notepad);
    const int64_t back = sim::now();
    while (front() == notepad && sim::now() < back + 10 * kSeconds) cycle();
    EXPECT_EQ(front(), paint);
    EXPECT_EQ(sim::now() - back, 1500 * kMs);
}

TEST_F(DemoWalkthroughTest, ItsSwitchesStartAChain_SoADoublePressAfterwardsCorrectsTheLastOne) {
    startWith(notepad);
    walkThrough();  // ends at notepad, brought forward from File Explorer
    doubleAltTab();
    letSwitchLand();
    EXPECT_EQ(cuesShownOn(notepad), 0);
    EXPECT_EQ(front(), paint) << "File Explorer's next candidate after notepad";
}

TEST_F(DemoWalkthroughTest, ItsSwitchesCountForTheIdlePrompts) {
    recordIdlePrompts();
    startWith(notepad);
    const int64_t setUp = sim::now();
    runUntil(setUp + 100 * kSeconds);
    walkThrough();
    expectPromptsTwoMinutesAfter(requestedAt + 4500 * kMs);  // the last of its switches
}

// A window comes to the front during a step's pause (the user clicks it, or
// the system activates it on its own, as Wine does after a dialog ends): no
// switch is made from the window that is no longer in front. The walkthrough
// goes on from the new one, with a pause of its own, or ends when it was
// shown already. (A cycle without a switch ends in the loop's 100 ms idle
// pause, after which the window that came is noted.)
struct PauseCase {
    const char* name;
    int pause;                       // the step's pause (1: the first) in which it comes
    HWND DemoAppsScenario::*window;  // the window that comes to the front
    std::vector<std::pair<int, HWND DemoAppsScenario::*>> arrivals;  // ms after the request
};

void PrintTo(const PauseCase& c, std::ostream* out) {
    *out << c.name;
}

class WindowInFrontDuringThePause : public DemoWalkthroughTest,
                                    public ::testing::WithParamInterface<PauseCase> {
protected:
    // The window comes to the front at the end of that pause.
    void bringForwardDuringPause(int pause, HWND window) {
        if (pause > 1) {
            sim::duringNextSleep(kWalkthroughPauseMs, [this, pause, window] {
                bringForwardDuringPause(pause - 1, window);
            });
            return;
        }
        sim::duringNextSleep(kWalkthroughPauseMs, [window] { sim::clickWindow(window); });
    }
};

TEST_P(WindowInFrontDuringThePause, NoSwitchIsMadeFromTheWindowThatLeftTheFront) {
    const PauseCase& c = GetParam();
    startWith(notepad);
    bringForwardDuringPause(c.pause, this->*c.window);
    std::vector<Arrival> expected;
    for (const auto& [ms, window] : c.arrivals) expected.push_back({ms * kMs, this->*window});
    EXPECT_EQ(walkThrough(), expected);
}

using Demo = DemoAppsScenario;
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowInFrontDuringThePause,
    ::testing::Values(
        PauseCase{"a window not shown yet, in the first pause: the walk starts again there",
                  1,
                  &Demo::explorer,
                  {{1600, &Demo::explorer},
                   {3100, &Demo::notepad},
                   {4600, &Demo::paint},
                   {6100, &Demo::explorer}}},
        PauseCase{"the window it started from, in the second pause: the walk ends there",
                  2,
                  &Demo::notepad,
                  {{1500, &Demo::paint}, {3100, &Demo::notepad}}}));

// Paint's Save As is in front when the user asks: the walk starts at Paint,
// and the step that comes back to Paint brings its Save As, where it ends.
TEST_F(DemoWalkthroughTest, StartedFromAProgramsDialog_GoesOnAsFromTheProgram_AndEndsAtTheDialog) {
    sim::setForegroundPolicy(sim::ForegroundPolicy::WindowsRules);
    startWith(paint);
    const HWND saveAs = sim::openModalDialog(paint, L"Save As");
    cycle();
    ASSERT_EQ(front(), saveAs);
    const std::vector<Arrival> expected = {
        {1500 * kMs, explorer}, {3000 * kMs, notepad}, {4500 * kMs, saveAs}};
    EXPECT_EQ(walkThrough(), expected);
    EXPECT_LE(endedAt - requestedAt, 4600 * kMs) << "Paint was shown first";
}

}  // namespace
