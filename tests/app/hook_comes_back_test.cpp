// Windows takes the keyboard hook away without a word when it answers too
// slowly, typically as the machine resumes from sleep or the session is
// unlocked. The program hears both moments and puts a fresh hook in place,
// so that Alt+Tab is its own again with exactly one hook installed.
#include "app/purchase_prompts.h"
#include "app/tray.h"
#include "base/app_globals.h"
#include "engine/switch_loop.h"
#include "hook/switch_signals.h"
#include "support/demo_app_paths.h"
#include "support/desktop_test.h"

namespace {

struct ComingBack {
    const char* name;
    void (*notice)();  // what the system tells the program's windows
};

void PrintTo(const ComingBack& way, std::ostream* out) {
    *out << way.name;
}

class HookComesBackTest : public DesktopTest, public ::testing::WithParamInterface<ComingBack> {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        appInstance = sim::moduleHandle();
        notepad = sim::addAppWindow(L"Untitled - Notepad", kNotepadPath);
        paint = sim::addAppWindow(L"Untitled - Paint", kPaintPath);
        createTrayIcon(nullptr);
        sim::clickWindow(notepad);
        setUpSwitchLoop(loop, showIdlePrompts);
        ASSERT_TRUE(settled());
        firstHook = sim::installedHookHandles().front();
        runSwitchCycle(loop);
    }

    // A hook is in place and both threads of ours wait for messages with
    // nothing left to do.
    static bool settled() {
        return waitUntil([] {
            const HWND watch = sim::findOwnWindow(L"VelmoraShellWatch");
            return sim::installedHooks() > 0 && watch != nullptr && sim::windowThreadIdle(watch) &&
                   sim::hookThreadsIdle() && sim::threadsWaitingForMessages() == 2;
        });
    }

    // Alt held, one Tab, Alt released; true when the hook swallowed the Tab.
    static bool altTab() {
        sim::pressKey(VK_MENU, true);
        const bool swallowed = sim::pressKey(VK_TAB, true);
        sim::pressKey(VK_TAB, false);
        sim::pressKey(VK_MENU, false);
        return swallowed;
    }

    void letSwitchLand() {
        for (int i = 0; i < 100 && switchSignals.switchPending.load() != 0; ++i) {
            runSwitchCycle(loop);
        }
        runSwitchCycle(loop);
    }

    int tabsDeliveredTo(HWND window) const {
        int tabs = 0;
        for (const sim::KeyDelivery& key : sim::deliveredKeys()) {
            if (key.window == window && key.virtualKey == VK_TAB && key.down) ++tabs;
        }
        return tabs;
    }

    SwitchLoopState loop;
    CapturedOutput output;
    HWND notepad = nullptr;
    HWND paint = nullptr;
    HHOOK firstHook = nullptr;
};

TEST_P(HookComesBackTest, HookTakenAway_AltTabIsAPlainTab_UntilTheNoticeBringsItBack) {
    sim::takeHooksAway();
    EXPECT_FALSE(altTab()) << "a hook that Windows took away still swallowed the Tab";
    EXPECT_EQ(tabsDeliveredTo(notepad), 1) << "the Tab should reach the window in front";
    EXPECT_EQ(switchSignals.pressCount.load(), 0);

    GetParam().notice();
    ASSERT_TRUE(settled());
    ASSERT_EQ(sim::installedHooks(), 1) << "exactly one hook should be in place";
    EXPECT_NE(sim::installedHookHandles().front(), firstHook);

    EXPECT_TRUE(altTab()) << "Alt+Tab reached the window in front after the notice";
    EXPECT_EQ(switchSignals.pressCount.load(), 1);
    letSwitchLand();
    EXPECT_EQ(GetForegroundWindow(), paint);
    EXPECT_EQ(tabsDeliveredTo(notepad), 1);
    EXPECT_EQ(sim::installedHooks(), 1);
}

TEST_P(HookComesBackTest, NoticeWhileTheHookIsStillThere_LeavesOneHook_AndCountsEachTabOnce) {
    GetParam().notice();
    ASSERT_TRUE(settled());
    ASSERT_EQ(sim::installedHooks(), 1);
    EXPECT_NE(sim::installedHookHandles().front(), firstHook) << "no fresh hook was put in";

    EXPECT_TRUE(altTab());
    EXPECT_EQ(switchSignals.pressCount.load(), 1) << "one Tab was counted more than once";
    letSwitchLand();
    EXPECT_EQ(GetForegroundWindow(), paint);
}

void lockThenUnlock() {
    sim::lockSession();
    sim::unlockSession();
}

INSTANTIATE_TEST_SUITE_P(
    Notices, HookComesBackTest,
    ::testing::Values(ComingBack{"ResumeByAPerson", [] { sim::resumeFromSleep(true); }},
                      ComingBack{"ResumeOnItsOwn", [] { sim::resumeFromSleep(false); }},
                      ComingBack{"Unlock", lockThenUnlock},
                      ComingBack{"ManyNoticesInARow",
                                 [] {
                                     for (int i = 0; i < 5; ++i) sim::resumeFromSleep(true);
                                     for (int i = 0; i < 5; ++i) lockThenUnlock();
                                 }}),
    [](const ::testing::TestParamInfo<ComingBack>& info) { return std::string(info.param.name); });

using HookNotBroughtBackTest = HookComesBackTest;

// A lock alone, or a notice of another kind, is no moment to replace the hook.
TEST_F(HookNotBroughtBackTest, LockAloneOrOtherPowerNotices_LeaveTheHookAsItIs) {
    sim::lockSession();
    PostMessageW(HWND_BROADCAST, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    ASSERT_TRUE(settled());
    ASSERT_EQ(sim::installedHooks(), 1);
    EXPECT_EQ(sim::installedHookHandles().front(), firstHook);
}

TEST_F(HookNotBroughtBackTest, WindowThatHearsTheNotices_IsRegisteredForTheSession) {
    EXPECT_EQ(sim::sessionNotificationWindows(), 1);
}

}  // namespace
