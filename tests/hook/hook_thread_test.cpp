#include "hook/keyboard_hook.h"

#include "base/app_globals.h"
#include "hook/switch_signals.h"
#include "support/desktop_test.h"

#include <pthread.h>

#include <chrono>
#include <iostream>
#include <thread>

namespace {

using HookThreadTest = DesktopTest;

TEST_F(HookThreadTest, StartedHookThread_SwallowsAltTab_UntilItsQueueEnds) {
    startHookThread();
    ASSERT_TRUE(hookThreadReady());

    const HWND notepad =
        sim::addAppWindow(L"Untitled - Notepad", L"C:\\Windows\\System32\\notepad.exe");
    sim::clickWindow(notepad);
    EXPECT_FALSE(sim::pressKey(VK_LMENU, true));
    EXPECT_TRUE(sim::pressKey(VK_TAB, true));
    EXPECT_FALSE(sim::pressKey(VK_TAB, false));
    EXPECT_EQ(switchSignals.pressCount.load(), 1);
    EXPECT_EQ(switchSignals.switchPending.load(), 1);

    // Every event it lets through goes on down the chain, named by its own hook.
    EXPECT_FALSE(sim::pressKey('A', true));
    ASSERT_EQ(sim::installedHookHandles().size(), 1u);
    EXPECT_EQ(sim::lastChainedHook(), sim::installedHookHandles()[0]);

    // The thread leaves its loop on WM_QUIT and removes the hook.
    sim::reset();
    EXPECT_EQ(sim::installedHooks(), 0);
    resetSwitchSignals();
    sim::pressKey(VK_LMENU, true);
    EXPECT_FALSE(sim::pressKey(VK_TAB, true));
    EXPECT_EQ(switchSignals.pressCount.load(), 0);
}

// Settings read before the first key: with FilterKeys' repeat delay of 5 s,
// a Tab held with Alt from the very start is one press.
TEST_F(HookThreadTest, StartedHookThread_TakesTheRepeatBoundFromTheKeyboardSettings) {
    sim::setFilterKeys({sizeof(FILTERKEYS), FKF_AVAILABLE | FKF_FILTERKEYSON, 1000, 5000, 500, 0});
    startHookThread();
    ASSERT_TRUE(hookThreadReady());

    sim::pressKey(VK_LMENU, true);
    EXPECT_TRUE(sim::pressKey(VK_TAB, true));
    sim::advance(5'000 * kMs);
    EXPECT_TRUE(sim::pressKey(VK_TAB, true));
    EXPECT_EQ(switchSignals.pressCount.load(), 1);
    sim::reset();
}

// The death tests run the failing start in a child process; the child reports
// the error box it was shown on standard error, next to the log line.
void reportBoxesOnStandardError() {
    sim::answerMessageBoxes([](const sim::MessageBoxRecord& box) {
        std::cerr << "box owner=" << (box.owner == nullptr ? "none" : "some")
                  << " caption=" << narrow(box.caption) << " text=" << narrow(box.text)
                  << " flags=" << box.flags << std::endl;
        return IDOK;
    });
}

constexpr const char* kFailureOutput =
    "\\[[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\] ERROR: Unable to set up "
    "shortcut\\.\n"
    "box owner=none caption=Velmora Demo text=ERROR: Unable to set up shortcut\\. flags=262160\n";

class HookThreadDeathTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

TEST_F(HookThreadDeathTest, HookThatCannotBeInstalled_EndsTheProgramWithLineAndBox) {
    EXPECT_EXIT(
        {
            sim::failHookInstallation(true);
            reportBoxesOnStandardError();
            std::thread(hookThreadMain).join();
        },
        ::testing::ExitedWithCode(kExitCodeShortcutFailed), kFailureOutput);
}

TEST_F(HookThreadDeathTest, HookThreadStartedWithAHookThatCannotBeInstalled_EndsTheProgram) {
    EXPECT_EXIT(
        {
            sim::failHookInstallation(true);
            reportBoxesOnStandardError();
            startHookThread();
            std::this_thread::sleep_for(std::chrono::seconds(30));
        },
        ::testing::ExitedWithCode(kExitCodeShortcutFailed), kFailureOutput);
}

// The system refuses new threads: every thread asks for a stack larger than
// the address space can hold.
void refuseNewThreads() {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, size_t{1} << 47);
    pthread_setattr_default_np(&attributes);
    pthread_attr_destroy(&attributes);
}

TEST_F(HookThreadDeathTest, HookThreadThatCannotBeStarted_EndsTheProgramWithLineAndBox) {
    EXPECT_EXIT(
        {
            reportBoxesOnStandardError();
            refuseNewThreads();
            startHookThread();
            std::cerr << "the program ran on without its shortcut" << std::endl;
            std::exit(0);
        },
        ::testing::ExitedWithCode(kExitCodeShortcutFailed), kFailureOutput);
}

}  // namespace
