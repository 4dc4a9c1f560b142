// The user changes the keyboard's settings while the program runs (FilterKeys
// turned on for a tremor, a longer repeat delay): the shell-watch window hears
// WM_SETTINGCHANGE and the hook's bound for a held Tab follows at once.
#include "app/tray.h"
#include "base/app_globals.h"
#include "hook/key_repeat_bound.h"
#include "hook/keyboard_hook.h"
#include "hook/switch_signals.h"
#include "support/desktop_test.h"

namespace {

constexpr FILTERKEYS kSlowRepeats = {
    sizeof(FILTERKEYS), FKF_AVAILABLE | FKF_FILTERKEYSON, 1000, 5000, 2000, 0};
constexpr FILTERKEYS kFilterKeysOff = {sizeof(FILTERKEYS), FKF_AVAILABLE, 1000, 5000, 2000, 0};

class KeyboardSettingsTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        appInstance = sim::moduleHandle();
        notepad = sim::addAppWindow(L"Untitled - Notepad", L"C:\\Windows\\System32\\notepad.exe");
        sim::clickWindow(notepad);
        createTrayIcon(nullptr);
        ASSERT_TRUE(waitUntil([] {
            const HWND watch = sim::findOwnWindow(L"VelmoraShellWatch");
            return watch != nullptr && sim::windowThreadIdle(watch);
        }));
        hook = SetWindowsHookExW(WH_KEYBOARD_LL, keyboardHookProc, GetModuleHandleW(nullptr), 0);
        ASSERT_NE(hook, nullptr);
    }

    void TearDown() override {
        UnhookWindowsHookEx(hook);
        removeTrayIcon();
        DesktopTest::TearDown();
    }

    // Alt held, Tab held: its second key-down comes `gapMs` after the first.
    // The presses counted; Alt and Tab are let go after.
    static int32_t pressesOfAHeldTab(int64_t gapMs) {
        clearSwitchSignals();
        sim::pressKey(VK_LMENU, true);
        sim::pressKey(VK_TAB, true);
        sim::advance(gapMs * kMs);
        sim::pressKey(VK_TAB, true);
        const int32_t presses = switchSignals.pressCount.load();
        sim::pressKey(VK_TAB, false);
        sim::pressKey(VK_LMENU, false);
        return presses;
    }

    HWND notepad = nullptr;
    HHOOK hook = nullptr;
};

TEST_F(KeyboardSettingsTest, FilterKeysTurnedOnAndOff_TheHeldTabBoundFollowsTheSettingChange) {
    ASSERT_EQ(pressesOfAHeldTab(4000), 2) << "with the keyboard's own repeat, 4 s is a new press";

    sim::setFilterKeys(kSlowRepeats);
    ASSERT_TRUE(waitUntil([] { return keyRepeatBoundMs.load() == 5500; }))
        << "bound " << keyRepeatBoundMs.load();
    EXPECT_EQ(pressesOfAHeldTab(4000), 1) << "a repeat 4 s after the key-down is the same press";

    sim::setFilterKeys(kFilterKeysOff);
    ASSERT_TRUE(waitUntil([] { return keyRepeatBoundMs.load() == kShortestRepeatBoundMs; }));
    EXPECT_EQ(pressesOfAHeldTab(4000), 2);
}

// The keyboard's repeat delay alone never takes the bound above its floor:
// its longest, about a second, is within it.
TEST_F(KeyboardSettingsTest, KeyboardDelayChanged_IsReadAgain_AndKeepsTheFloor) {
    sim::setFilterKeys(kSlowRepeats);
    ASSERT_TRUE(waitUntil([] { return keyRepeatBoundMs.load() == 5500; }));
    keyRepeatBoundMs.store(0);  // so that only a fresh reading can set it again
    sim::setKeyboardDelay(3);
    ASSERT_TRUE(waitUntil([] { return keyRepeatBoundMs.load() == 5500; }))
        << "bound " << keyRepeatBoundMs.load();
}

}  // namespace
