// A program that stops answering (Paint, here) never holds up the switcher:
// whatever its window is to a switch, the main thread asks nothing that
// waits for it (the desktop fails the test at once if it does), and the next
// switch between two other windows still happens.
#include <ostream>

#include "engine/engine_scenario.h"
#include "hook/switch_signals.h"

namespace {

// Where the window of the hung program stands when the user presses.
enum class Role { InFront, Target };

struct HungCase {
    const char* name;
    Role role;
    bool minimised;
    int presses;
    size_t queuedShows;  // shows waiting for Paint to answer
};

void PrintTo(const HungCase& row, std::ostream* out) {
    *out << row.name;
}

const HungCase kHungCases[] = {
    {"InFront_DoublePress_CueIsQueued", Role::InFront, false, 2, 2},
    {"InFront_SinglePress_SwitchesAway", Role::InFront, false, 1, 0},
    {"Target_Restored_ComesForward", Role::Target, false, 1, 0},
    {"Target_Minimised_RestoreIsQueued", Role::Target, true, 1, 1},
};

class HungProgramTest : public DemoAppsScenario, public ::testing::WithParamInterface<HungCase> {
protected:
    // Paint has hung long enough for the system to call it hung.
    void hangPaint() {
        sim::stopAnswering(paint);
        sim::advance(6 * kSeconds);
    }

    // Explorer's rule puts notepad first: a switch that Paint has no part in.
    void expectSwitchFromExplorerToNotepad() {
        click(explorer);
        altTab();
        letSwitchLand();
        EXPECT_EQ(front(), notepad);
    }
};

TEST_P(HungProgramTest, MainThreadNeverWaits_AndTheNextSwitchStillHappens) {
    const HungCase& row = GetParam();
    sim::setMinimised(paint, row.minimised);
    hangPaint();
    startWith(row.role == Role::InFront ? paint : notepad);  // notepad's rule: Paint first

    row.presses == 1 ? altTab() : doubleAltTab();
    letSwitchLand();
    // Paint's rule names explorer first; a cue leaves Paint in front.
    const HWND inFront = row.role == Role::InFront && row.presses == 1 ? explorer : paint;
    EXPECT_EQ(front(), inFront);
    EXPECT_EQ(sim::pendingShows(), row.queuedShows);
    EXPECT_TRUE(sim::hungWaits().empty());

    expectSwitchFromExplorerToNotepad();
}

// Paint answers again: what it was asked meanwhile takes effect, and
// nothing is left waiting.
TEST_P(HungProgramTest, WhenTheProgramAnswersAgain_ItsQueuedShowsLandAndNoneIsLeft) {
    const HungCase& row = GetParam();
    sim::setMinimised(paint, row.minimised);
    hangPaint();
    startWith(row.role == Role::InFront ? paint : notepad);
    row.presses == 1 ? altTab() : doubleAltTab();
    letSwitchLand();

    sim::answerAgain(paint);
    EXPECT_EQ(sim::pendingShows(), 0u);
    EXPECT_EQ(IsIconic(paint), FALSE) << "a cue ends restored, a queued restore restores";
    cycles(2);
    expectSwitchFromExplorerToNotepad();
}

INSTANTIATE_TEST_SUITE_P(RolesOfTheHungWindow, HungProgramTest, ::testing::ValuesIn(kHungCases),
                         [](const auto& info) { return std::string(info.param.name); });

using HungProgramScenario = HungProgramTest;

// A tool palette is in front; the minimised notepad, which hangs, is the only
// switchable window.
TEST_F(HungProgramScenario, OnlyListedWindow_MinimisedAndHung_RestoreIsQueuedNotWaitedFor) {
    sim::destroyWindow(paint);
    sim::destroyWindow(explorer);
    sim::WindowSpec palette;
    palette.title = L"Colours";
    palette.exStyle = WS_EX_TOOLWINDOW;
    const HWND colours = sim::addWindow(palette);
    sim::setMinimised(notepad, true);
    sim::stopAnswering(notepad);
    startWith(colours);

    altTab();
    letSwitchLand();
    EXPECT_EQ(front(), notepad);
    EXPECT_EQ(sim::pendingShows(), 1u);
    sim::answerAgain(notepad);
    EXPECT_EQ(IsIconic(notepad), FALSE);
}

// The walkthrough raises Paint, minimised and hung, on its way round.
TEST_F(HungProgramScenario, Walkthrough_PassesAMinimisedHungWindow_AndGoesOn) {
    sim::setMinimised(paint, true);
    hangPaint();
    startWith(notepad);
    switchSignals.demoOrderRequested = 1;
    bool explorerCameForward = false;
    for (int i = 0; i < 100 && switchSignals.demoOrderRequested.load() != 0; ++i) {
        cycle();
        explorerCameForward = explorerCameForward || front() == explorer;
    }
    EXPECT_EQ(switchSignals.demoOrderRequested.load(), 0) << "the walkthrough ended";
    EXPECT_TRUE(explorerCameForward) << "it went on past Paint";
    EXPECT_TRUE(sim::hungWaits().empty());
}

// Paint ends while a restore of its window waits: nothing of it is left.
TEST_F(HungProgramScenario, HungWindowThatCloses_LeavesNoQueuedShow) {
    sim::setMinimised(paint, true);
    hangPaint();
    startWith(notepad);
    altTab();
    letSwitchLand();
    ASSERT_EQ(sim::pendingShows(), 1u);

    DWORD paintProcess = 0;
    GetWindowThreadProcessId(paint, &paintProcess);
    sim::endProcess(paintProcess);
    EXPECT_EQ(sim::pendingShows(), 0u);
    cycles(2);
    expectSwitchFromExplorerToNotepad();
}

}  // namespace
