#include "hook/keyboard_hook.h"

#include "hook/switch_signals.h"
#include "hook_events.h"
#include "support/desktop_test.h"

namespace {

constexpr DWORD kKeyA = 'A';
constexpr DWORD kKeyF4 = 0x73;

// Notepad in front and the keyboard hook installed, as the hook thread
// installs it; keys typed through the simulated keyboard run through it.
class KeyboardHookTest : public DesktopTest {
protected:
    void SetUp() override { startAfresh(); }

    void TearDown() override {
        removeHook();
        DesktopTest::TearDown();
    }

    // A fresh desktop with notepad in front and the hook installed: where
    // every test starts, and every case of a table within one test.
    void startAfresh() {
        removeHook();
        DesktopTest::SetUp();
        notepad_ = sim::addAppWindow(L"Untitled - Notepad", L"C:\\Windows\\System32\\notepad.exe");
        sim::clickWindow(notepad_);
        installHook();
    }

    void installHook() {
        hook_ = SetWindowsHookExW(WH_KEYBOARD_LL, keyboardHookProc, GetModuleHandleW(nullptr), 0);
        ASSERT_NE(hook_, nullptr);
    }

    void removeHook() {
        if (hook_ != nullptr) {
            UnhookWindowsHookEx(hook_);
            hook_ = nullptr;
        }
    }

    // A key event that goes elsewhere (the secure desktop, the lock screen)
    // and never reaches the hook, though the key state follows it. The user
    // comes back from there a couple of seconds later.
    void pressUnseen(DWORD key, bool down) {
        removeHook();
        sim::pressKey(key, down);
        installHook();
        sim::advance(2'000'000'000);
    }

    int deliveredTabDowns() const {
        int count = 0;
        for (const sim::KeyDelivery& delivery : sim::deliveredKeys()) {
            if (delivery.window == notepad_ && delivery.virtualKey == VK_TAB && delivery.down) {
                ++count;
            }
        }
        return count;
    }

    HWND notepad_ = nullptr;
    HHOOK hook_ = nullptr;
};

struct Step {
    DWORD key;
    bool down;
    bool swallowed;
    bool seenByHook = true;
};

struct SequenceCase {
    const char* name;
    std::vector<Step> steps;
    int32_t pressCount;
    uint8_t switchPending;
};

constexpr bool kDown = true;
constexpr bool kUp = false;
constexpr bool kSwallowed = true;
constexpr bool kPassed = false;
constexpr bool kUnseen = false;  // the event goes elsewhere; the hook never sees it

TEST_F(KeyboardHookTest, KeySequences_SwallowOnlyTabWhileAltIsHeld_AndCountThePresses) {
    // clang-format off
    const SequenceCase cases[] = {
        {"Tab without Alt reaches the window",
         {{VK_TAB, kDown, kPassed}, {VK_TAB, kUp, kPassed}}, 0, 0},
        {"other keys with Alt reach the window",
         {{VK_LMENU, kDown, kPassed}, {kKeyA, kDown, kPassed}, {kKeyA, kUp, kPassed},
          {kKeyF4, kDown, kPassed}, {kKeyF4, kUp, kPassed}, {VK_LMENU, kUp, kPassed}}, 0, 0},
        {"left Alt+Tab is swallowed, its key-ups pass",
         {{VK_LMENU, kDown, kPassed}, {VK_TAB, kDown, kSwallowed}, {VK_TAB, kUp, kPassed},
          {VK_LMENU, kUp, kPassed}}, 1, 1},
        {"right Alt+Tab is swallowed",
         {{VK_RMENU, kDown, kPassed}, {VK_TAB, kDown, kSwallowed}, {VK_TAB, kUp, kPassed},
          {VK_RMENU, kUp, kPassed}}, 1, 1},
        {"injected Alt (VK_MENU)+Tab is swallowed",
         {{VK_MENU, kDown, kPassed}, {VK_TAB, kDown, kSwallowed}, {VK_TAB, kUp, kPassed},
          {VK_MENU, kUp, kPassed}}, 1, 1},
        {"Shift+Alt+Tab counts as Alt+Tab",
         {{VK_LMENU, kDown, kPassed}, {VK_SHIFT, kDown, kPassed}, {VK_TAB, kDown, kSwallowed},
          {VK_TAB, kUp, kPassed}, {VK_SHIFT, kUp, kPassed}, {VK_LMENU, kUp, kPassed}}, 1, 1},
        {"Ctrl+Alt+Tab counts as Alt+Tab",
         {{VK_CONTROL, kDown, kPassed}, {VK_LMENU, kDown, kPassed}, {VK_TAB, kDown, kSwallowed},
          {VK_TAB, kUp, kPassed}}, 1, 1},
        {"a second Tab makes a double press",
         {{VK_LMENU, kDown, kPassed}, {VK_TAB, kDown, kSwallowed}, {VK_TAB, kUp, kPassed},
          {VK_TAB, kDown, kSwallowed}, {VK_TAB, kUp, kPassed}}, 2, 1},
        {"a third Tab is swallowed and changes nothing",
         {{VK_LMENU, kDown, kPassed}, {VK_TAB, kDown, kSwallowed}, {VK_TAB, kUp, kPassed},
          {VK_TAB, kDown, kSwallowed}, {VK_TAB, kUp, kPassed}, {VK_TAB, kDown, kSwallowed},
          {VK_TAB, kUp, kPassed}}, 2, 1},
        {"auto-repeated Tab key-downs are swallowed as one press",
         {{VK_LMENU, kDown, kPassed}, {VK_TAB, kDown, kSwallowed}, {VK_TAB, kDown, kSwallowed},
          {VK_TAB, kDown, kSwallowed}, {VK_TAB, kDown, kSwallowed}, {VK_TAB, kUp, kPassed}}, 1, 1},
        {"a Tab pressed again after its key-up is a second press",
         {{VK_LMENU, kDown, kPassed}, {VK_TAB, kDown, kSwallowed}, {VK_TAB, kDown, kSwallowed},
          {VK_TAB, kUp, kPassed}, {VK_TAB, kDown, kSwallowed}, {VK_TAB, kUp, kPassed}}, 2, 1},
        {"after a Tab key-up the hook missed, the next Tab is a press of its own",
         {{VK_LMENU, kDown, kPassed}, {VK_TAB, kDown, kSwallowed}, {VK_TAB, kUp, kPassed, kUnseen},
          {VK_TAB, kDown, kSwallowed}, {VK_TAB, kUp, kPassed}}, 2, 1},
        {"a Tab held before Alt repeats swallowed and uncounted once Alt is down",
         {{VK_TAB, kDown, kPassed}, {VK_LMENU, kDown, kPassed}, {VK_TAB, kDown, kSwallowed},
          {VK_TAB, kDown, kSwallowed}, {VK_TAB, kUp, kPassed}}, 0, 0},
        {"Tab after Alt is released reaches the window",
         {{VK_LMENU, kDown, kPassed}, {VK_LMENU, kUp, kPassed}, {VK_TAB, kDown, kPassed},
          {VK_TAB, kUp, kPassed}}, 0, 0},
        {"releasing one Alt while the other is down lets Tab through",
         {{VK_LMENU, kDown, kPassed}, {VK_RMENU, kDown, kPassed}, {VK_LMENU, kUp, kPassed},
          {VK_TAB, kDown, kPassed}, {VK_TAB, kUp, kPassed}}, 0, 0},
        {"after an Alt key-up the hook missed, Tab reaches the window",
         {{VK_LMENU, kDown, kPassed}, {VK_LMENU, kUp, kPassed, kUnseen}, {VK_TAB, kDown, kPassed},
          {VK_TAB, kUp, kPassed}, {VK_TAB, kDown, kPassed}, {VK_TAB, kUp, kPassed}}, 0, 0},
        {"after an Alt key-up the hook missed, the next Alt+Tab still switches",
         {{VK_LMENU, kDown, kPassed}, {VK_LMENU, kUp, kPassed, kUnseen}, {VK_TAB, kDown, kPassed},
          {VK_TAB, kUp, kPassed}, {VK_LMENU, kDown, kPassed}, {VK_TAB, kDown, kSwallowed},
          {VK_TAB, kUp, kPassed}}, 1, 1},
    };
    // clang-format on
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        int tabDownsPassed = 0;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i + 1));
            if (step.seenByHook) {
                EXPECT_EQ(sim::pressKey(step.key, step.down), step.swallowed);
            } else {
                pressUnseen(step.key, step.down);
            }
            if (step.key == VK_TAB && step.down && !step.swallowed) {
                ++tabDownsPassed;
            }
        }
        EXPECT_EQ(deliveredTabDowns(), tabDownsPassed);
        EXPECT_EQ(switchSignals.pressCount.load(), c.pressCount);
        EXPECT_EQ(switchSignals.switchPending.load(), c.switchPending);
    }
}

// Under load Wine's key state can lag the events the hook is handed: the
// hook sees Alt go down, and a few milliseconds later the Tab, while the key
// state does not show Alt yet. That Tab is an Alt+Tab and must not leak
// through; only an Alt key-down a second old is checked against the key state.
TEST_F(KeyboardHookTest, AltTab_IsSwallowed_WhileTheKeyStateLagsBehindAFreshAltKeyDown) {
    struct LagCase {
        const char* name;
        DWORD tabAfterMs;
        bool swallowed;
    };
    const LagCase cases[] = {
        {"Tab 5 ms after the Alt key-down: an Alt+Tab", 5, true},
        {"Tab 999 ms after: still taken on the hook's word", 999, true},
        {"Tab a second after, no Alt down: the Alt key-up was missed", 1000, false},
    };
    for (const LagCase& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        const DWORD altTime = 7000;
        sendToHook(VK_LMENU, WM_SYSKEYDOWN, altTime);
        ASSERT_FALSE(sim::keyIsDown(VK_MENU));  // the key state has not caught up

        const LRESULT answer = sendToHook(VK_TAB, WM_SYSKEYDOWN, altTime + c.tabAfterMs);
        EXPECT_EQ(answer == 1, c.swallowed);
        EXPECT_EQ(switchSignals.pressCount.load(), c.swallowed ? 1 : 0);
        EXPECT_EQ(switchSignals.altHeld.load(), c.swallowed ? 1 : 0);
    }
}

TEST_F(KeyboardHookTest, FirstTab_SetsTheDeadline300msAhead_LaterTabsLeaveIt) {
    sim::pressKey(VK_LMENU, true);
    const int64_t firstPress = sim::now();
    ASSERT_TRUE(sim::pressKey(VK_TAB, true));
    EXPECT_EQ(switchSignals.switchDeadline.load(), firstPress + 300'000'000);

    sim::pressKey(VK_TAB, false);
    sim::advance(120'000'000);
    ASSERT_TRUE(sim::pressKey(VK_TAB, true));
    sim::advance(400'000'000);
    ASSERT_TRUE(sim::pressKey(VK_TAB, true));
    EXPECT_EQ(switchSignals.switchDeadline.load(), firstPress + 300'000'000);
    EXPECT_EQ(switchSignals.pressCount.load(), 2);
}

TEST_F(KeyboardHookTest, SwitchIsDue_OnlyStrictlyAfterTheDeadline) {
    sim::pressKey(VK_LMENU, true);
    sim::pressKey(VK_TAB, true);
    const int64_t deadline = switchSignals.switchDeadline.load();
    EXPECT_FALSE(switchIsDue(deadline - 1));
    EXPECT_FALSE(switchIsDue(deadline));
    EXPECT_TRUE(switchIsDue(deadline + 1));
}

TEST_F(KeyboardHookTest, AfterADispatch_TheNextAltTabOpensANewSequence) {
    sim::pressKey(VK_LMENU, true);
    sim::tapKey(VK_TAB);
    sim::tapKey(VK_TAB);
    sim::advance(400'000'000);
    ASSERT_TRUE(switchIsDue(sim::now()));
    clearSwitchSignals();
    EXPECT_FALSE(switchIsDue(sim::now() + 1'000'000'000));

    const int64_t secondSequence = sim::now();
    ASSERT_TRUE(sim::pressKey(VK_TAB, true));
    EXPECT_EQ(switchSignals.pressCount.load(), 1);
    EXPECT_EQ(switchSignals.switchPending.load(), 1);
    EXPECT_EQ(switchSignals.switchDeadline.load(), secondSequence + 300'000'000);
    EXPECT_FALSE(switchIsDue(sim::now()));
}

TEST_F(KeyboardHookTest, TabDuringAWalkthroughSwitch_MakesItADoublePress_DeadlineUnchanged) {
    const int64_t loadTime = switchSignals.switchDeadline.load();
    raiseWalkthroughSwitch();
    sim::advance(50'000'000);
    sim::pressKey(VK_LMENU, true);
    EXPECT_TRUE(sim::pressKey(VK_TAB, true));
    EXPECT_EQ(switchSignals.pressCount.load(), 2);
    EXPECT_EQ(switchSignals.switchDeadline.load(), loadTime);
}

TEST_F(KeyboardHookTest, NonZeroHookCode_PassesTheEventOnUntouched) {
    sim::pressKey(VK_LMENU, true);
    for (int code : {1, 3, -1}) {
        SCOPED_TRACE("hook code " + std::to_string(code));
        EXPECT_NE(sendToHook(VK_TAB, WM_SYSKEYDOWN, 0, code), 1);
        EXPECT_NE(sendToHook(VK_LMENU, WM_SYSKEYUP, 0, code), 1);
        EXPECT_EQ(switchSignals.pressCount.load(), 0);
        EXPECT_EQ(switchSignals.switchPending.load(), 0);
        EXPECT_EQ(switchSignals.altHeld.load(), 1);
    }
}

// A hook installed before ours, as another program's would be.
std::vector<DWORD> keysSeenByOlderHook;
LRESULT CALLBACK olderHookProc(int code, WPARAM message, LPARAM event) {
    if (code == HC_ACTION && (message == WM_KEYDOWN || message == WM_SYSKEYDOWN)) {
        keysSeenByOlderHook.push_back(reinterpret_cast<const KBDLLHOOKSTRUCT*>(event)->vkCode);
    }
    return CallNextHookEx(nullptr, code, message, event);
}

TEST_F(KeyboardHookTest, PassedEvents_ReachTheNextHook_SwallowedTabDoesNot) {
    removeHook();
    keysSeenByOlderHook.clear();
    HHOOK older = SetWindowsHookExW(WH_KEYBOARD_LL, olderHookProc, GetModuleHandleW(nullptr), 0);
    installHook();

    sim::pressKey(VK_LMENU, true);
    sim::pressKey(kKeyA, true);
    sim::pressKey(VK_TAB, true);
    EXPECT_EQ(keysSeenByOlderHook, (std::vector<DWORD>{VK_LMENU, kKeyA}));
    UnhookWindowsHookEx(older);
}

}  // namespace
