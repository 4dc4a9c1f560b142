#include "app/startup.h"

#include <cstdio>
#include <cstdlib>

#include "base/app_globals.h"
#include "app/tray.h"
#include "app_test_helpers.h"
#include "res/resource.h"
#include "support/desktop_test.h"

namespace {

class StartupTest : public DesktopTest {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        DesktopTest::SetUp();
    }

    // Nothing of a running program may be left behind by a refused start.
    static void expectNothingSetUp() {
        EXPECT_TRUE(sim::trayIcons().empty());
        EXPECT_EQ(sim::findOwnWindow(L"TrayIconApp"), nullptr);
        EXPECT_TRUE(sim::dialogs().empty());
        EXPECT_EQ(sim::installedHooks(), 0);
    }

    CapturedOutput output;
};

// What the notification area shows, written for the parent process to match.
void reportTrayIcons() {
    for (const sim::TrayIcon& icon : sim::trayIcons()) {
        std::fprintf(stderr, "tray icon: %s, image %s\n", narrow(icon.tip).c_str(),
                     icon.icon == nullptr ? "none" : "present");
    }
}

// The user, while the welcome dialog is up, right-clicks the tray icon and
// chooses Exit; the dialog's modal loop dispatches the messages.
void exitFromTrayMenuWhileDialogIsUp(HWND) {
    HWND tray = sim::findOwnWindow(L"TrayIconApp");
    sim::answerMenus([](const sim::MenuRecord&) { return UINT_PTR{ID_EXIT}; });
    PostMessageW(tray, WM_TRAYICON, 1, WM_RBUTTONUP);
    sim::pumpThreadMessages();
    sim::pumpThreadMessages();
}

}  // namespace

TEST_F(StartupTest, SecondStart_ShowsAlreadyRunning_AndEndsWithCode2_BeforeSettingAnythingUp) {
    sim::addForeignMutex(L"VelmoraMutex");

    EXPECT_EQ(runApplication(sim::moduleHandle()), 2);

    EXPECT_EQ(appInstance, sim::moduleHandle());
    ASSERT_EQ(sim::messageBoxes().size(), 1u);
    EXPECT_EQ(sim::messageBoxes()[0].text, L"Program is already running.");
    EXPECT_EQ(sim::messageBoxes()[0].caption, L"Velmora");
    EXPECT_NE(output.out().find("] Another instance of this program is already running.\n"),
              std::string::npos);
    expectNothingSetUp();
}

TEST_F(StartupTest, MutexThatCannotBeCreated_EndsWithCode3_Silently) {
    sim::failNextMutexCreation(ERROR_ACCESS_DENIED);

    EXPECT_EQ(runApplication(sim::moduleHandle()), 3);

    EXPECT_TRUE(sim::messageBoxes().empty());
    EXPECT_NE(output.err().find("] CreateMutex failed. Error: 5\n"), std::string::npos);
    expectNothingSetUp();
}

TEST_F(StartupTest, AppIcon_LoadsFromTheProgramsOwnModule) {
    EXPECT_NE(loadAppIcon(), nullptr);
    EXPECT_TRUE(sim::messageBoxes().empty());
}

TEST_F(StartupTest, MissingIcon_ShowsFailedToLoadIcon) {
    sim::setIconResourcePresent(false);

    EXPECT_EQ(loadAppIcon(), nullptr);

    ASSERT_EQ(sim::messageBoxes().size(), 1u);
    const sim::MessageBoxRecord box = sim::messageBoxes()[0];
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.text, L"Failed to load icon.");
    EXPECT_EQ(box.caption, L"Error");
    EXPECT_EQ(box.flags, 0x10u);
}

TEST_F(StartupTest, ExitWhileTheWelcomeDialogIsUp_EndsWithCode1_WithoutTheSwitchLoop) {
    EXPECT_EXIT(
        {
            std::atexit(reportDesktopAtExit);
            sim::answerDialogs(exitFromTrayMenuWhileDialogIsUp);
            runApplication(sim::moduleHandle());
        },
        ::testing::ExitedWithCode(1),
        "exit report: boxes=2 pages=\\[\\] trayIcons=0 hooks=0 dialogs=1");
}

TEST_F(StartupTest, MissingIcon_StillGivesATrayIconWithItsTip) {
    EXPECT_EXIT(
        {
            std::atexit(reportDesktopAtExit);
            sim::setIconResourcePresent(false);
            sim::answerDialogs([](HWND dialog) {
                // What the user sees while the dialog is up.
                for (const sim::MessageBoxRecord& box : sim::messageBoxes()) {
                    std::fprintf(stderr, "box before dialog: %s\n", narrow(box.text).c_str());
                }
                reportTrayIcons();
                exitFromTrayMenuWhileDialogIsUp(dialog);
            });
            runApplication(sim::moduleHandle());
        },
        ::testing::ExitedWithCode(1),
        "box before dialog: Failed to load icon\\.\ntray icon: Velmora Demo, image none\n"
        ".*exit report: boxes=3 pages=\\[\\] trayIcons=0 hooks=0 dialogs=1");
}

TEST_F(StartupTest, OkInTheWelcomeDialog_ThenExitFromTheMenu_EndsWithCode1) {
    EXPECT_EXIT(
        {
            std::atexit(reportDesktopAtExit);
            registerDemoPrograms();
            sim::answerMenus([](const sim::MenuRecord&) { return UINT_PTR{ID_EXIT}; });
            sim::answerDialogs([](HWND dialog) {
                reportTrayIcons();
                sim::sendDialogCommand(dialog, IDOK);
                // A right click that the switch loop's message pump will serve.
                PostMessageW(sim::findOwnWindow(L"TrayIconApp"), WM_TRAYICON, 1, WM_RBUTTONUP);
            });
            runApplication(sim::moduleHandle());
        },
        ::testing::ExitedWithCode(1),
        "tray icon: Velmora Demo, image present\n"
        ".*exit report: boxes=2 pages=\\[C:.Windows.explorer\\.exe,"
        "C:.Windows.System32.mspaint\\.exe,C:.Windows.System32.notepad\\.exe\\] trayIcons=0 "
        "hooks=[0-9]+ dialogs=1");
}

TEST_F(StartupTest, ShortcutThatCannotBeInstalled_EndsWithCode4_AndLeavesNoTrayIcon) {
    EXPECT_EXIT(
        {
            registerDemoPrograms();
            sim::failHookInstallation(true);
            sim::answerDialogs([](HWND dialog) { sim::sendDialogCommand(dialog, IDOK); });
            // The program ends at once after the error box: what the
            // notification area holds is reported while the box is up.
            sim::answerMessageBoxes([](const sim::MessageBoxRecord& box) {
                std::fprintf(stderr, "box: %s, tray icons %zu\n", narrow(box.text).c_str(),
                             sim::trayIcons().size());
                return IDOK;
            });
            runApplication(sim::moduleHandle());
        },
        ::testing::ExitedWithCode(4), "box: ERROR: Unable to set up shortcut\\., tray icons 0\n");
}
