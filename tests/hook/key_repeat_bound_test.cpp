// A held Tab is one press however far apart the keyboard's settings put its
// repeats; a Tab key-down later than they allow is a fresh press (its key-up
// went to another desktop). The settings are read as the hook thread reads
// them at start.
#include "hook/key_repeat_bound.h"

#include "hook/keyboard_hook.h"
#include "hook/switch_signals.h"
#include "support/desktop_test.h"

#include <ostream>

namespace {

constexpr DWORD kFilterKeysOff = FKF_AVAILABLE;
constexpr DWORD kFilterKeysOn = FKF_AVAILABLE | FKF_FILTERKEYSON;

struct RepeatCase {
    const char* name;
    int keyboardDelay;
    FILTERKEYS filterKeys;
    int64_t gapMs;       // between the first Tab key-down and the next, no key-up between
    DWORD boundMs;       // the bound the hook is given
    int32_t pressCount;  // 1: the second key-down repeats the first; 2: a fresh press
};

void PrintTo(const RepeatCase& c, std::ostream* out) {
    *out << c.name;
}

FILTERKEYS filterKeys(DWORD flags, DWORD wait, DWORD delay, DWORD repeat, DWORD bounce) {
    return FILTERKEYS{sizeof(FILTERKEYS), flags, wait, delay, repeat, bounce};
}

class KeyRepeatBoundTest : public DesktopTest, public ::testing::WithParamInterface<RepeatCase> {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        notepad = sim::addAppWindow(L"Untitled - Notepad", L"C:\\Windows\\System32\\notepad.exe");
        sim::clickWindow(notepad);
        hook = SetWindowsHookExW(WH_KEYBOARD_LL, keyboardHookProc, GetModuleHandleW(nullptr), 0);
        ASSERT_NE(hook, nullptr);
    }

    void TearDown() override {
        UnhookWindowsHookEx(hook);
        DesktopTest::TearDown();
    }

    HWND notepad = nullptr;
    HHOOK hook = nullptr;
};

TEST_P(KeyRepeatBoundTest, TabHeldWithAlt_IsOnePress_ForAsLongAsTheSettingsLetRepeatsComeApart) {
    const RepeatCase& c = GetParam();
    sim::setKeyboardDelay(c.keyboardDelay);
    sim::setFilterKeys(c.filterKeys);
    readKeyRepeatBound();
    EXPECT_EQ(keyRepeatBoundMs.load(), c.boundMs);

    sim::pressKey(VK_LMENU, true);
    EXPECT_TRUE(sim::pressKey(VK_TAB, true));
    sim::advance(c.gapMs * kMs);
    EXPECT_TRUE(sim::pressKey(VK_TAB, true)) << "swallowed either way while Alt is held";
    EXPECT_EQ(switchSignals.pressCount.load(), c.pressCount);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    KeyboardSettings, KeyRepeatBoundTest,
    ::testing::Values(
        RepeatCase{"shortest keyboard delay, the first repeat on time", 0,
                   filterKeys(kFilterKeysOff, 1000, 1000, 500, 0), 250, 1500, 1},
        RepeatCase{"longest keyboard delay, the first repeat on time", 3,
                   filterKeys(kFilterKeysOff, 1000, 1000, 500, 0), 1000, 1500, 1},
        RepeatCase{"longest keyboard delay, the first repeat late under load", 3,
                   filterKeys(kFilterKeysOff, 1000, 1000, 500, 0), 1450, 1500, 1},
        RepeatCase{"longest keyboard delay, a key-down after the bound is a fresh press", 3,
                   filterKeys(kFilterKeysOff, 1000, 1000, 500, 0), 1600, 1500, 2},
        RepeatCase{"FilterKeys with a long repeat delay, the first repeat", 1,
                   filterKeys(kFilterKeysOn, 1000, 5000, 500, 0), 5000, 5500, 1},
        RepeatCase{"FilterKeys with a slow repeat rate, a later repeat", 1,
                   filterKeys(kFilterKeysOn, 1000, 1000, 3000, 0), 3000, 3500, 1},
        RepeatCase{"FilterKeys at its longest, 20 s apart", 1,
                   filterKeys(kFilterKeysOn, 20000, 20000, 20000, 0), 20000, 20500, 1},
        RepeatCase{"FilterKeys with a long repeat delay, a key-down after the bound", 1,
                   filterKeys(kFilterKeysOn, 1000, 5000, 500, 0), 5600, 5500, 2},
        RepeatCase{"FilterKeys off: its long repeat delay does not count", 1,
                   filterKeys(kFilterKeysOff, 1000, 5000, 3000, 0), 2000, 1500, 2},
        RepeatCase{"FilterKeys on with BounceKeys only: the keyboard repeats", 3,
                   filterKeys(kFilterKeysOn, 0, 0, 0, 1000), 1600, 1500, 2}));
// clang-format on

}  // namespace
