// Explorer restarts (after a crash, an update, or by the user) and keeps the
// virtual desktops anew: the virtual-desktop manager made before answers
// nothing more. Alt+Tab goes on switching, and while Explorer is away too.
#include <algorithm>
#include <functional>
#include <ostream>
#include <vector>

#include "engine/engine_scenario.h"

namespace {

bool listed(const std::vector<WindowEntry>& list, HWND window) {
    return std::any_of(list.begin(), list.end(),
                       [window](const WindowEntry& entry) { return entry.handle == window; });
}

struct ShellMoment {
    const char* name;
    std::function<void()> beforeRefresh;  // before File Explorer comes to the front
    std::function<void()> beforePress;    // after its refresh, before Alt+Tab
    int managersHeld;                     // afterwards: 1 once the shell is back, 0 while away
};

void PrintTo(const ShellMoment& row, std::ostream* out) {
    *out << row.name;
}

void nothing() {}

class ExplorerRestartTest : public DemoAppsScenario,
                            public ::testing::WithParamInterface<ShellMoment> {};

// From File Explorer one Alt+Tab brings Notepad (explorer's rule), whenever
// the shell went away or came back.
TEST_P(ExplorerRestartTest, AltTabStillSwitches) {
    const ShellMoment& row = GetParam();
    startWith(notepad);
    output.clear();

    row.beforeRefresh();
    click(explorer);
    row.beforePress();
    altTab();
    letSwitchLand();

    EXPECT_EQ(front(), notepad);
    EXPECT_EQ(sim::desktopManagersHeld(), row.managersHeld) << "the old manager is released";
    EXPECT_EQ(sim::callsOnReleasedManagers(), 0);
    EXPECT_EQ(output.out(), "");
    EXPECT_EQ(output.err(), "") << "a failed question during switching writes nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Moments, ExplorerRestartTest,
    ::testing::Values(
        ShellMoment{"RestartedBeforeTheRefresh", [] { sim::restartShell(); }, nothing, 1},
        ShellMoment{"RestartedTwiceBeforeTheRefresh",
                    [] {
                        sim::restartShell();
                        sim::restartShell();
                    },
                    nothing, 1},
        ShellMoment{"RestartedBetweenTwoQuestionsOfTheRefresh",
                    [] { sim::restartShellAfterDesktopQueries(1); }, nothing, 1},
        ShellMoment{"RestartedBetweenTheRefreshAndThePress", nothing, [] { sim::restartShell(); },
                    1},
        ShellMoment{"AwayBeforeTheRefresh", [] { sim::stopShell(); }, nothing, 0},
        ShellMoment{"AwayBetweenTheRefreshAndThePress", nothing, [] { sim::stopShell(); }, 0},
        ShellMoment{"AwayThenBackBeforeTheRefresh",
                    [] {
                        sim::stopShell();
                        sim::restartShell();
                    },
                    nothing, 1}),
    [](const ::testing::TestParamInfo<ShellMoment>& info) { return info.param.name; });

// Where the window manager cannot say which windows the shell cloaked, only
// the virtual-desktop manager keeps Paint, on another desktop, out of reach.
class ExplorerRestartOtherDesktopTest : public DemoAppsScenario {
protected:
    void SetUp() override {
        DemoAppsScenario::SetUp();
        sim::setWindowManagerPresent(false);
        sim::moveToDesktop(paint, 1);
        sim::addAppWindow(L"Calculator", L"C:\\Windows\\System32\\calc.exe");
        startWith(notepad);
        ASSERT_FALSE(listed(loop.windowList, paint));
    }
};

TEST_F(ExplorerRestartOtherDesktopTest, AfterTheRestart_AWindowOfAnotherDesktopIsStillLeftOut) {
    sim::restartShell();
    click(explorer);
    click(notepad);

    EXPECT_FALSE(listed(loop.windowList, paint));
    EXPECT_TRUE(listed(loop.windowList, explorer));
    altTab();
    letSwitchLand();
    EXPECT_EQ(front(), explorer) << "Notepad's rule names Paint first, which is elsewhere";
    EXPECT_EQ(sim::desktopManagersHeld(), 1);
}

// Explorer back, with or without its announcement of a new taskbar reaching
// the program: the manager is made again at once, or within five seconds.
TEST_F(ExplorerRestartOtherDesktopTest, ExplorerAwayThenBack_TheManagerIsMadeAgain) {
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "announced" : "not announced");
        sim::stopShell();
        click(explorer);
        // Nothing can tell Paint's desktop now: it counts as on this one.
        EXPECT_TRUE(listed(loop.windowList, paint));
        EXPECT_EQ(sim::desktopManagersHeld(), 0);

        sim::restartShell();
        if (announced) markDesktopManagerStale();
        click(notepad);
        EXPECT_EQ(listed(loop.windowList, paint), !announced);
        if (!announced) {
            sim::advance(5 * kSeconds);
            click(explorer);
            click(notepad);
        }

        EXPECT_FALSE(listed(loop.windowList, paint));
        EXPECT_EQ(sim::desktopManagersHeld(), 1);
    }
    EXPECT_EQ(sim::desktopManagersMade(), 3);
    EXPECT_EQ(sim::callsOnReleasedManagers(), 0);
}

}  // namespace
