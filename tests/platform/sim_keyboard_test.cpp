// The keyboard as the low-level hooks see it: chain order, swallowing, the
// message of each event, key state and synthetic keys.
#include "platform/win32.h"
#include "support/desktop_test.h"

#include <string>
#include <vector>

namespace {

struct Seen {
    char hook;
    UINT message;
    DWORD virtualKey;
    DWORD flags;
};
std::vector<Seen> seen;
HHOOK hookA = nullptr;
HHOOK hookB = nullptr;
HHOOK hookC = nullptr;
bool swallowInB = false;

void note(char hook, WPARAM wParam, LPARAM lParam) {
    const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    seen.push_back({hook, static_cast<UINT>(wParam), event->vkCode, event->flags});
}

LRESULT record(char hook, HHOOK handle, int code, WPARAM wParam, LPARAM lParam) {
    note(hook, wParam, lParam);
    return CallNextHookEx(handle, code, wParam, lParam);
}

LRESULT CALLBACK procA(int code, WPARAM wParam, LPARAM lParam) {
    return record('A', hookA, code, wParam, lParam);
}

LRESULT CALLBACK procB(int code, WPARAM wParam, LPARAM lParam) {
    if (swallowInB) {
        note('B', wParam, lParam);
        return 1;
    }
    return record('B', hookB, code, wParam, lParam);
}

LRESULT CALLBACK procC(int code, WPARAM wParam, LPARAM lParam) {
    return record('C', hookC, code, wParam, lParam);
}

class SimKeyboardTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        seen.clear();
        swallowInB = false;
        foreground = sim::addAppWindow(L"Untitled - Notepad", L"C:\\Windows\\notepad.exe");
        sim::clickWindow(foreground);
    }
    void installThree() {
        hookC = SetWindowsHookExW(WH_KEYBOARD_LL, procC, GetModuleHandleW(nullptr), 0);
        hookB = SetWindowsHookExW(WH_KEYBOARD_LL, procB, GetModuleHandleW(nullptr), 0);
        hookA = SetWindowsHookExW(WH_KEYBOARD_LL, procA, GetModuleHandleW(nullptr), 0);
        ASSERT_EQ(sim::installedHooks(), 3);
    }
    std::string order() const {
        std::string hooks;
        for (const Seen& s : seen) hooks += s.hook;
        return hooks;
    }
    HWND foreground = nullptr;
};

TEST_F(SimKeyboardTest, Hooks_RunNewestFirst_AndEachPassesOn) {
    installThree();
    EXPECT_FALSE(sim::pressKey(VK_TAB, true));
    EXPECT_EQ(order(), "ABC");
    ASSERT_EQ(sim::deliveredKeys().size(), 1u);
    EXPECT_EQ(sim::deliveredKeys()[0].window, foreground);
    EXPECT_EQ(sim::deliveredKeys()[0].virtualKey, static_cast<DWORD>(VK_TAB));
    EXPECT_TRUE(sim::keyIsDown(VK_TAB));
}

TEST_F(SimKeyboardTest, SwallowedKey_StopsTheChain_AndNeverArrives) {
    installThree();
    swallowInB = true;
    EXPECT_TRUE(sim::pressKey(VK_TAB, true));
    EXPECT_EQ(order(), "AB");
    EXPECT_TRUE(sim::deliveredKeys().empty());
    EXPECT_FALSE(sim::keyIsDown(VK_TAB));
    EXPECT_EQ(GetAsyncKeyState(VK_TAB), 0);
}

TEST_F(SimKeyboardTest, UnhookedProcedure_NoLongerSeesKeys) {
    installThree();
    EXPECT_TRUE(UnhookWindowsHookEx(hookB));
    EXPECT_FALSE(UnhookWindowsHookEx(hookB));
    sim::tapKey(VK_TAB);
    EXPECT_EQ(order(), "ACAC");
    EXPECT_EQ(sim::installedHooks(), 2);
}

TEST_F(SimKeyboardTest, HookWithoutProcedure_IsRefused) {
    SetLastError(0);
    EXPECT_EQ(SetWindowsHookExW(WH_KEYBOARD_LL, nullptr, GetModuleHandleW(nullptr), 0), nullptr);
    EXPECT_NE(GetLastError(), 0u);
    sim::failHookInstallation(true);
    EXPECT_EQ(SetWindowsHookExW(WH_KEYBOARD_LL, procA, GetModuleHandleW(nullptr), 0), nullptr);
    EXPECT_EQ(sim::installedHooks(), 0);
}

TEST_F(SimKeyboardTest, KeysWhileAltIsHeld_ArriveAsSystemKeys) {
    hookA = SetWindowsHookExW(WH_KEYBOARD_LL, procA, GetModuleHandleW(nullptr), 0);
    struct Step {
        DWORD key;
        bool down;
        UINT message;
    };
    const std::vector<Step> steps = {
        {VK_TAB, true, WM_KEYDOWN},      {VK_TAB, false, WM_KEYUP},
        {VK_LMENU, true, WM_SYSKEYDOWN}, {VK_TAB, true, WM_SYSKEYDOWN},
        {VK_TAB, false, WM_SYSKEYUP},    {VK_LMENU, false, WM_SYSKEYUP},
        {VK_SHIFT, true, WM_KEYDOWN},    {VK_RMENU, true, WM_SYSKEYDOWN},
        {VK_SHIFT, false, WM_SYSKEYUP},  {VK_RMENU, false, WM_SYSKEYUP},
    };
    for (const Step& step : steps) sim::pressKey(step.key, step.down);
    ASSERT_EQ(seen.size(), steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        EXPECT_EQ(seen[i].virtualKey, steps[i].key);
        EXPECT_EQ(seen[i].message, steps[i].message);
    }
}

TEST_F(SimKeyboardTest, EitherAltKey_HoldsVkMenuDown) {
    sim::pressKey(VK_LMENU, true);
    sim::pressKey(VK_RMENU, true);
    EXPECT_EQ(GetAsyncKeyState(VK_MENU), static_cast<SHORT>(0x8000));
    sim::pressKey(VK_LMENU, false);
    EXPECT_TRUE(sim::keyIsDown(VK_MENU));
    sim::pressKey(VK_RMENU, false);
    EXPECT_FALSE(sim::keyIsDown(VK_MENU));
    EXPECT_EQ(GetAsyncKeyState(VK_MENU), 0);
}

TEST_F(SimKeyboardTest, SyntheticKeys_AreRecorded_AndRunThroughTheHooks) {
    hookA = SetWindowsHookExW(WH_KEYBOARD_LL, procA, GetModuleHandleW(nullptr), 0);
    keybd_event(VK_MENU, 0, 0, 0);
    keybd_event(VK_MENU, 0, KEYEVENTF_KEYUP, 0);
    ASSERT_EQ(sim::syntheticKeys().size(), 2u);
    EXPECT_EQ(sim::syntheticKeys()[1].virtualKey, VK_MENU);
    EXPECT_EQ(sim::syntheticKeys()[1].flags, static_cast<DWORD>(KEYEVENTF_KEYUP));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_SYSKEYDOWN));
    EXPECT_NE(seen[0].flags & 0x10, 0u);  // marked as injected
    EXPECT_EQ(sim::deliveredKeys().size(), 2u);
    EXPECT_FALSE(sim::keyIsDown(VK_MENU));
}

TEST_F(SimKeyboardTest, KeyState_SeenFromTheHook_IsTheStateBeforeTheEvent) {
    static SHORT altDuringHook = 0;
    altDuringHook = 0;
    hookA = SetWindowsHookExW(
        WH_KEYBOARD_LL,
        [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
            altDuringHook = GetAsyncKeyState(VK_MENU);
            return CallNextHookEx(hookA, code, wParam, lParam);
        },
        GetModuleHandleW(nullptr), 0);
    sim::pressKey(VK_LMENU, true);
    EXPECT_EQ(altDuringHook, 0);
    sim::pressKey(VK_TAB, true);
    EXPECT_EQ(altDuringHook, static_cast<SHORT>(0x8000));
}

// The flags of KBDLLHOOKSTRUCT as Microsoft documents them: LLKHF_EXTENDED
// (0x01) for a key of the right-hand group, LLKHF_INJECTED (0x10) for a
// synthetic event, LLKHF_ALTDOWN (0x20) while an Alt key is down (an Alt
// key-down itself included), LLKHF_UP (0x80) on a key-up.
struct KeyStep {
    DWORD key;
    bool down;
    bool injected = false;
    bool extended = false;
};

struct FlagsCase {
    const char* name;
    std::vector<KeyStep> steps;
    std::vector<DWORD> flags;  // what the hook saw of each step
};

void PrintTo(const FlagsCase& flagsCase, std::ostream* out) {
    *out << flagsCase.name;
}

class SimKeyFlagsTest : public SimKeyboardTest, public ::testing::WithParamInterface<FlagsCase> {};

void play(const KeyStep& step) {
    if (step.injected) {
        const DWORD flags =
            (step.down ? 0 : KEYEVENTF_KEYUP) | (step.extended ? KEYEVENTF_EXTENDEDKEY : 0);
        keybd_event(static_cast<BYTE>(step.key), 0, flags, 0);
    } else if (step.extended) {
        sim::pressExtendedKey(step.key, step.down);
    } else {
        sim::pressKey(step.key, step.down);
    }
}

TEST_P(SimKeyFlagsTest, HookSeesTheDocumentedFlags) {
    hookA = SetWindowsHookExW(WH_KEYBOARD_LL, procA, GetModuleHandleW(nullptr), 0);
    for (const KeyStep& step : GetParam().steps) play(step);
    ASSERT_EQ(seen.size(), GetParam().flags.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].flags, GetParam().flags[i]) << "event " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Events, SimKeyFlagsTest,
    ::testing::Values(
        FlagsCase{"LetterWithoutAlt", {{'A', true}, {'A', false}}, {0x00, 0x80}},
        FlagsCase{"LeftAltTab",
                  {{VK_LMENU, true}, {VK_TAB, true}, {VK_TAB, false}, {VK_LMENU, false}},
                  {0x20, 0x20, 0xA0, 0x80}},
        FlagsCase{"RightAlt", {{VK_RMENU, true}, {VK_RMENU, false}}, {0x21, 0x81}},
        FlagsCase{"LeftAltLetGoWhileRightAltIsHeld",
                  {{VK_LMENU, true}, {VK_RMENU, true}, {VK_LMENU, false}, {VK_RMENU, false}},
                  {0x20, 0x21, 0xA0, 0x81}},
        FlagsCase{"InjectedAlt", {{VK_MENU, true, true}, {VK_MENU, false, true}}, {0x30, 0x90}},
        FlagsCase{"InjectedExtendedAlt",
                  {{VK_MENU, true, true, true}, {VK_MENU, false, true, true}},
                  {0x31, 0x91}}),
    [](const ::testing::TestParamInfo<FlagsCase>& info) { return std::string(info.param.name); });

// The generic Alt stands for the left one, or the right one when marked
// extended; either side holds VK_MENU down.
TEST_F(SimKeyboardTest, InjectedGenericAlt_HoldsTheLeftAltDown_OrTheRightWhenExtended) {
    keybd_event(VK_MENU, 0, 0, 0);
    EXPECT_TRUE(sim::keyIsDown(VK_MENU));
    EXPECT_TRUE(sim::keyIsDown(VK_LMENU));
    EXPECT_FALSE(sim::keyIsDown(VK_RMENU));
    keybd_event(VK_MENU, 0, KEYEVENTF_KEYUP, 0);
    EXPECT_FALSE(sim::keyIsDown(VK_MENU));
    EXPECT_FALSE(sim::keyIsDown(VK_LMENU));

    keybd_event(VK_MENU, 0, KEYEVENTF_EXTENDEDKEY, 0);
    EXPECT_TRUE(sim::keyIsDown(VK_RMENU));
    EXPECT_FALSE(sim::keyIsDown(VK_LMENU));
    keybd_event(VK_MENU, 0, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
    EXPECT_FALSE(sim::keyIsDown(VK_MENU));
    EXPECT_FALSE(sim::keyIsDown(VK_RMENU));
}

}  // namespace
