// What one Alt+Tab or a double Alt+Tab brings forward, by how many windows
// the last refresh listed and where the switching starts.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine_scenario.h"
#include "hook/switch_signals.h"

namespace {

using SwitchDispatchTest = DemoAppsScenario;

TEST_F(SwitchDispatchTest, NoListedWindow_NeitherPressDoesAnything) {
    const HWND blank = openDesktopPart(L"", L"SimBlank");  // never refreshed: no list yet
    startWith(blank);
    for (int presses = 1; presses <= 2; ++presses) {
        SCOPED_TRACE(presses);
        presses == 1 ? altTab() : doubleAltTab();
        letSwitchLand();
        EXPECT_EQ(front(), blank);
        EXPECT_TRUE(sim::foregroundRequests().empty());
        EXPECT_TRUE(sim::showCalls().empty());
    }
}

struct OneWindowCase {
    int presses;
    bool minimised;
};

void PrintTo(const OneWindowCase& row, std::ostream* out) {
    *out << row.presses << " press(es), " << (row.minimised ? "minimised" : "restored");
}

class OneListedWindowTest : public EngineScenario,
                            public ::testing::WithParamInterface<OneWindowCase> {};

// A tool palette is in front; the only switchable window is notepad.
TEST_P(OneListedWindowTest, EitherPress_RestoresTheWindowWhenMinimised_AndBringsItForward) {
    const OneWindowCase& row = GetParam();
    const HWND notepad = openNotepad();
    sim::WindowSpec palette;
    palette.title = L"Colours";
    palette.exStyle = WS_EX_TOOLWINDOW;
    palette.processId = sim::addProcess(kPaintPath);
    const HWND colours = sim::addWindow(palette);
    sim::setMinimised(notepad, row.minimised);
    startWith(colours);

    row.presses == 1 ? altTab() : doubleAltTab();
    letSwitchLand();
    EXPECT_EQ(front(), notepad);
    bool restored = false;
    for (const sim::ShowCall& call : sim::showCalls()) {
        if (call.window == notepad && call.command == SW_RESTORE) restored = true;
    }
    EXPECT_EQ(restored, row.minimised);
    EXPECT_EQ(IsIconic(notepad), FALSE);
}

INSTANTIATE_TEST_SUITE_P(PressesAndStates, OneListedWindowTest,
                         ::testing::Values(OneWindowCase{1, true}, OneWindowCase{2, true},
                                           OneWindowCase{1, false}, OneWindowCase{2, false}));

using TwoWindowsDispatchTest = EngineScenario;

TEST_F(TwoWindowsDispatchTest, TwoListedWindows_OnePressSwitches_TwoPressesOnlyShowTheCue) {
    const HWND notepad = openNotepad();
    const HWND paint = openPaint();
    startWith(notepad);

    doubleAltTab();
    const int64_t pressed = sim::now();
    letSwitchLand();
    EXPECT_EQ(front(), notepad);
    EXPECT_EQ(cuesShownOn(notepad), 1);
    EXPECT_TRUE(sim::foregroundRequests().empty());
    EXPECT_GE(sim::now() - pressed, 600 * kMs) << "300 ms to the deadline, 300 ms of the cue";

    altTab();
    letSwitchLand();
    EXPECT_EQ(front(), paint);
    altTab();  // and back again: each is a switch of ours between the two
    letSwitchLand();
    EXPECT_EQ(front(), notepad);
}

class NoCountedPressTest : public EngineScenario, public ::testing::WithParamInterface<int> {};

// A walkthrough raise that raced the first Tab of a sequence: a switch is
// pending, but no press was counted. Notepad is in front, so with one listed
// window the list holds another program's window only.
TEST_P(NoCountedPressTest, SwitchPendingWithoutAPress_MovesNoWindow_AndIsCleared) {
    const int listed = GetParam();
    sim::WindowSpec palette;
    palette.title = L"Colours";
    palette.exStyle = WS_EX_TOOLWINDOW;
    palette.processId = sim::addProcess(kPaintPath);
    if (listed >= 2) openPaint();
    if (listed >= 3) openExplorer();
    const HWND notepad = openNotepad();
    const HWND origin = listed == 1 ? sim::addWindow(palette) : notepad;
    startWith(origin);
    ASSERT_EQ(loop.windowList.size(), static_cast<size_t>(listed));

    switchSignals.switchPending = 1;
    switchSignals.pressCount = 0;
    letSwitchLand();

    EXPECT_EQ(front(), origin);
    EXPECT_TRUE(sim::foregroundRequests().empty());
    EXPECT_TRUE(sim::showCalls().empty()) << "no cue, no restore";
    EXPECT_EQ(switchSignals.pressCount.load(), 0);
    EXPECT_EQ(switchSignals.switchPending.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(ListedWindows, NoCountedPressTest, ::testing::Values(1, 2, 3));

// ---- Three or more windows, one press, from the desktop --------------------------

enum class Origin {
    BlankBackground,
    ProgramManager,
    TitledWorkerW,
    DesktopWindow,
    ShellWindow,
    AllMinimised,
    BlankPopup,
    ProgramManagerFirstThing
};

struct DesktopOriginCase {
    const char* name;
    Origin origin;
    // Paint (the window before the desktop), File Explorer (Paint's first
    // candidate), or none: the origin stays in front.
    HWND DemoAppsScenario::*expectedFront;
};

void PrintTo(const DesktopOriginCase& row, std::ostream* out) {
    *out << row.name;
}

// The demo applications and one part of the desktop to start switching from.
class DesktopOriginScenario : public DemoAppsScenario {
protected:
    HWND originFor(Origin origin) {
        switch (origin) {
            case Origin::BlankBackground:
                return openDesktopPart(L"", L"WorkerW");
            case Origin::ProgramManager:
            case Origin::ProgramManagerFirstThing:
                return openDesktopPart(L"Program Manager", L"Progman");
            case Origin::TitledWorkerW:
                return openDesktopPart(L"Desktop", L"WorkerW");
            case Origin::DesktopWindow:
                return GetDesktopWindow();
            case Origin::ShellWindow: {
                const HWND shell = openDesktopPart(L"Shell", L"SimShell");
                sim::setShellWindow(shell);
                return shell;
            }
            case Origin::AllMinimised:
            case Origin::BlankPopup:
                return openDesktopPart(L"", L"SimBlank");
        }
        return nullptr;
    }
};

class DesktopOriginTest : public DesktopOriginScenario,
                          public ::testing::WithParamInterface<DesktopOriginCase> {};

// Paint was in front, then the user went to the desktop (through its blank
// background unless the origin is blank itself), then pressed Alt+Tab. From
// an ordinary window the rules would rank notepad or File Explorer first.
TEST_P(DesktopOriginTest, OnePress_BringsBackTheWindowFromBeforeTheDesktop) {
    const DesktopOriginCase& row = GetParam();
    const HWND background = openDesktopPart(L"", L"WorkerW");
    const HWND origin = originFor(row.origin);
    if (row.origin == Origin::ProgramManagerFirstThing) {
        startWith(origin);  // no window noted before the desktop
    } else {
        startWith(notepad);
        click(paint);
        if (row.origin == Origin::AllMinimised) {
            for (HWND window : {notepad, paint, explorer}) sim::setMinimised(window, true);
        }
        if (GetWindowTextLengthW(origin) > 0) click(background);
        click(origin);
    }
    const size_t requests = foregroundRequestsSoFar();
    altTab();
    letSwitchLand();

    if (row.expectedFront == nullptr) {
        EXPECT_EQ(front(), origin);
        EXPECT_EQ(foregroundRequestsSoFar(), requests) << "no window to go back to";
    } else {
        EXPECT_EQ(front(), this->*row.expectedFront);
        EXPECT_EQ(IsIconic(front()), FALSE);
    }

    const HWND landed = front();
    doubleAltTab();  // the press started a chain: a correction, never the cue
    letSwitchLand();
    EXPECT_EQ(cuesShownOn(landed), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Origins, DesktopOriginTest,
    ::testing::Values(
        DesktopOriginCase{"BlankBackground", Origin::BlankBackground, &DemoAppsScenario::paint},
        DesktopOriginCase{"ProgramManager", Origin::ProgramManager, &DemoAppsScenario::paint},
        DesktopOriginCase{"TitledWorkerW", Origin::TitledWorkerW, &DemoAppsScenario::paint},
        DesktopOriginCase{"DesktopWindow", Origin::DesktopWindow, &DemoAppsScenario::paint},
        DesktopOriginCase{"ShellWindow", Origin::ShellWindow, &DemoAppsScenario::paint},
        DesktopOriginCase{"AllMinimised", Origin::AllMinimised, &DemoAppsScenario::paint},
        // Not the desktop: Paint's own order, whose first candidate is File Explorer.
        DesktopOriginCase{"BlankPopup", Origin::BlankPopup, &DemoAppsScenario::explorer},
        // The desktop, with no window noted before it: nothing to bring back.
        DesktopOriginCase{"ProgramManagerFirstThing", Origin::ProgramManagerFirstThing, nullptr}),
    [](const ::testing::TestParamInfo<DesktopOriginCase>& info) { return info.param.name; });

struct DesktopDoublePressCase {
    const char* name;
    Origin origin;
    // The loop starts with the desktop in front, so no window is noted before
    // it; otherwise notepad was in front before the user went to the desktop.
    bool firstThing;
};

void PrintTo(const DesktopDoublePressCase& row, std::ostream* out) {
    *out << row.name;
}

class DesktopDoublePressTest : public DesktopOriginScenario,
                               public ::testing::WithParamInterface<DesktopDoublePressCase> {};

// No candidates were noted for a double press before the desktop came to the
// front, and none are noted until the next refresh: the one press from the
// desktop, and the double press right after it, come before that refresh.
TEST_P(DesktopDoublePressTest, DoublePressRightAfterOnePressFromTheDesktop_BringsAnotherWindow) {
    const DesktopDoublePressCase& row = GetParam();
    const HWND origin = originFor(row.origin);
    if (row.firstThing) {
        startWith(origin);
    } else {
        startWith(notepad);
        if (row.origin == Origin::AllMinimised) {
            for (HWND window : {notepad, paint, explorer}) sim::setMinimised(window, true);
        }
        click(origin);
    }
    ASSERT_TRUE(loop.snapshot.empty()) << "the scene needs a loop that has noted no candidates";
    altTab();
    letSwitchLand();
    const HWND landed = front();
    ASSERT_EQ(landed, row.firstThing ? origin : notepad) << "one press goes back, as ever";

    const std::vector<HWND> demoApps = {notepad, paint, explorer};
    std::vector<HWND> reached = {landed};
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE("double press " + std::to_string(press));
        doubleAltTab();
        letSwitchLand();
        EXPECT_NE(std::find(demoApps.begin(), demoApps.end(), front()), demoApps.end());
        EXPECT_EQ(std::find(reached.begin(), reached.end(), front()), reached.end())
            << "each double press brings a window not seen in this switching";
        EXPECT_EQ(IsIconic(front()), FALSE);
        EXPECT_EQ(cuesShownOn(landed), 0);
        reached.push_back(front());
    }
    ASSERT_EQ(loop.transitions.size(), 1u);
    EXPECT_EQ(loop.transitions[0].from.handle, origin) << "learned for the desktop itself";
    EXPECT_EQ(loop.transitions[0].to.handle, reached.back());
}

INSTANTIATE_TEST_SUITE_P(
    Origins, DesktopDoublePressTest,
    ::testing::Values(DesktopDoublePressCase{"ProgramManager", Origin::ProgramManager, true},
                      DesktopDoublePressCase{"TitledWorkerW", Origin::TitledWorkerW, true},
                      DesktopDoublePressCase{"ShellWindow", Origin::ShellWindow, true},
                      DesktopDoublePressCase{"BlankBackground", Origin::BlankBackground, false},
                      DesktopDoublePressCase{"DesktopWindow", Origin::DesktopWindow, false},
                      DesktopDoublePressCase{"AllMinimised", Origin::AllMinimised, false}),
    [](const ::testing::TestParamInfo<DesktopDoublePressCase>& info) { return info.param.name; });

// A program may give its window's class any characters. Classes that read
// "Progman" or "WorkerW" only once narrowed to the ANSI code page (a letter
// with a mark that the code page fits to the bare letter, a fullwidth
// letter) name an ordinary window, not the desktop: one press from it goes to
// its first candidate, the window the user came from, as from any window.
struct LookalikeClassCase {
    const char* name;
    std::wstring className;
    const char* narrowed;  // what the narrow read of the class gives
};

void PrintTo(const LookalikeClassCase& row, std::ostream* out) {
    *out << row.name;
}

class LookalikeDesktopClassTest : public DemoAppsScenario,
                                  public ::testing::WithParamInterface<LookalikeClassCase> {};

TEST_P(LookalikeDesktopClassTest, OnePress_GoesToTheFirstCandidate_NotBackAsFromTheDesktop) {
    const LookalikeClassCase& row = GetParam();
    sim::setForegroundPolicy(sim::ForegroundPolicy::WindowsRules);
    sim::WindowSpec desc;
    desc.title = L"Lookalike";
    desc.className = row.className;
    desc.imagePath = L"C:\\Apps\\lookalike.exe";
    const HWND lookalike = sim::addWindow(desc);
    char narrowed[256] = {};
    ASSERT_GT(GetClassNameA(lookalike, narrowed, 256), 0);
    ASSERT_STREQ(narrowed, row.narrowed) << "read narrow, the class would be the desktop's";

    startWith(notepad);
    click(lookalike);
    altTab();
    letSwitchLand();
    EXPECT_EQ(front(), notepad) << "the window was taken for the desktop";
}

INSTANTIATE_TEST_SUITE_P(
    Classes, LookalikeDesktopClassTest,
    ::testing::Values(LookalikeClassCase{"ProgmanWithAnAcuteN", L"Progma\u0144", "Progman"},
                      LookalikeClassCase{"WorkerWWithAFullwidthW", L"\uFF37orkerW", "WorkerW"}),
    [](const ::testing::TestParamInfo<LookalikeClassCase>& info) { return info.param.name; });

// ---- Three or more windows, one press, from a window -----------------------------

struct TargetCase {
    const char* name;
    // What changes while the press waits for its deadline, after its lists
    // were made.
    std::function<void(HWND paint, HWND explorer)> meanwhile;
    bool withDesktopManager;
    HWND DemoAppsScenario::*expectedFront;
    const char* expectedOutput;
};

void PrintTo(const TargetCase& row, std::ostream* out) {
    *out << row.name;
}

class FirstCandidateTest : public DemoAppsScenario,
                           public ::testing::WithParamInterface<TargetCase> {};

TEST_P(FirstCandidateTest, OnePress_TakesTheFirstCandidateThatStillExists) {
    const TargetCase& row = GetParam();
    sim::setDesktopManagerAvailable(row.withDesktopManager);  // read when the loop is set up
    sim::addAppWindow(L"Calculator", L"C:\\Windows\\System32\\calc.exe");
    startWith(notepad);
    output.clear();

    altTab();
    cycle();  // the lists of the press are made
    row.meanwhile(paint, explorer);
    letSwitchLand();
    EXPECT_EQ(front(), this->*row.expectedFront);
    EXPECT_EQ(output.out(), row.expectedOutput);
    EXPECT_EQ(output.err(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Targets, FirstCandidateTest,
    ::testing::Values(
        TargetCase{"RankedFirst", [](HWND, HWND) {}, true, &DemoAppsScenario::paint, ""},
        TargetCase{"WithoutDesktopManager", [](HWND, HWND) {}, false, &DemoAppsScenario::paint, ""},
        TargetCase{"FirstClosed", [](HWND paint, HWND) { sim::destroyWindow(paint); }, true,
                   &DemoAppsScenario::explorer, ""},
        TargetCase{"FirstOnAnotherDesktop", [](HWND paint, HWND) { sim::moveToDesktop(paint, 1); },
                   true, &DemoAppsScenario::notepad, kOtherDesktopLine},
        // The manager cannot place the window: its desktop cannot be told,
        // and the refresh found the window uncloaked.
        TargetCase{"MembershipQueryFails",
                   [](HWND paint, HWND) { sim::failDesktopQuery(paint, true); }, true,
                   &DemoAppsScenario::paint, ""}),
    [](const ::testing::TestParamInfo<TargetCase>& info) { return info.param.name; });

// Windows 11's packaged Notepad runs as Notepad.exe. In z-order File Explorer
// comes before Paint, so only the notepad rule brings Paint first.
TEST_F(SwitchDispatchTest, NotepadRunningAsCapitalisedFile_FollowsTheNotepadRule) {
    const HWND packaged =
        sim::addAppWindow(L"Untitled - Notepad", L"C:\\Program Files\\WindowsApps\\Notepad.exe");
    startWith(packaged);
    ASSERT_EQ(sim::zOrder()[1], explorer);

    altTab();
    letSwitchLand();
    EXPECT_EQ(front(), paint);
    EXPECT_TRUE(boxesWithFlags(MB_OK | MB_SYSTEMMODAL | MB_TOPMOST).empty())
        << "Notepad is a demo program";
}

TEST_F(SwitchDispatchTest, EveryCandidateClosed_NothingComesForward_ButTheChainStarts) {
    startWith(notepad);
    sim::destroyWindow(paint);
    sim::destroyWindow(explorer);

    altTab();
    letSwitchLand();
    EXPECT_EQ(front(), notepad);
    doubleAltTab();  // the chain runs from notepad: a correction, not the cue
    letSwitchLand();
    EXPECT_EQ(cuesShownOn(notepad), 0);
    EXPECT_EQ(front(), notepad);
}

TEST_F(SwitchDispatchTest, DoublePress_AfterArrivalByMouse_OnlyShowsTheCue_AndLearnsNothing) {
    sim::addAppWindow(L"Calculator", L"C:\\Windows\\System32\\calc.exe");
    startWith(notepad);
    altTab();  // a switch of ours to Paint
    letSwitchLand();
    click(notepad);  // the user goes back by mouse

    const size_t requests = foregroundRequestsSoFar();
    doubleAltTab();
    letSwitchLand();
    EXPECT_EQ(cuesShownOn(notepad), 1);
    EXPECT_EQ(foregroundRequestsSoFar(), requests);
    EXPECT_EQ(front(), notepad);

    altTab();  // nothing was learned: notepad's rule still picks Paint
    letSwitchLand();
    EXPECT_EQ(front(), paint);
}

}  // namespace
