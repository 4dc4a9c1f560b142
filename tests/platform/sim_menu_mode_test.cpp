// Menu mode of the window in front, as the default window procedure enters it
// from the keyboard, and what it does to the foreground rules.
#include "platform/win32.h"
#include "support/desktop_test.h"

#include <ostream>
#include <vector>

namespace {

constexpr DWORD kLetter = 'K';
constexpr DWORD kSwallowed = 0x86;  // F23: a hook of the test swallows it

LRESULT CALLBACK swallowingHook(int code, WPARAM message, LPARAM event) {
    if (code == HC_ACTION &&
        reinterpret_cast<const KBDLLHOOKSTRUCT*>(event)->vkCode == kSwallowed) {
        return 1;
    }
    return CallNextHookEx(nullptr, code, message, event);
}

struct KeyStep {
    DWORD key;
    bool down;
};

struct MenuCase {
    const char* name;
    std::vector<KeyStep> keys;
    bool menu;
};

void PrintTo(const MenuCase& c, std::ostream* out) {
    *out << c.name;
}

class SimMenuModeTest : public DesktopTest, public ::testing::WithParamInterface<MenuCase> {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        window = sim::addAppWindow(L"Untitled - Notepad", L"C:\\Windows\\System32\\notepad.exe");
        other = sim::addAppWindow(L"Untitled - Paint", L"C:\\Windows\\System32\\mspaint.exe");
        sim::clickWindow(window);
    }
    void press(const std::vector<KeyStep>& keys) {
        for (const KeyStep& step : keys) sim::pressKey(step.key, step.down);
    }
    void altAlone() { press({{VK_LMENU, true}, {VK_LMENU, false}}); }
    bool guiThreadInMenu(DWORD thread) {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        EXPECT_TRUE(GetGUIThreadInfo(thread, &info));
        return (info.flags & GUI_INMENUMODE) != 0;
    }

    HWND window = nullptr;
    HWND other = nullptr;
};

TEST_P(SimMenuModeTest, KeysBetweenAltDownAndUp_DecideWhetherTheWindowOpensItsMenu) {
    const MenuCase& c = GetParam();
    HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, swallowingHook, GetModuleHandleW(nullptr), 0);
    press(c.keys);
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(sim::inMenuMode(window), c.menu);
    EXPECT_EQ(guiThreadInMenu(GetWindowThreadProcessId(window, nullptr)), c.menu);
    EXPECT_EQ(guiThreadInMenu(0), c.menu) << "thread 0: the foreground thread";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SimMenuModeTest,
    ::testing::Values(
        MenuCase{"Alt alone", {{VK_LMENU, true}, {VK_LMENU, false}}, true},
        MenuCase{"right Alt alone, repeating while held",
                 {{VK_RMENU, true}, {VK_RMENU, true}, {VK_RMENU, true}, {VK_RMENU, false}},
                 true},
        MenuCase{"a letter between",
                 {{VK_LMENU, true}, {kLetter, true}, {kLetter, false}, {VK_LMENU, false}},
                 false},
        MenuCase{
            "a lone key-up between", {{VK_LMENU, true}, {VK_TAB, false}, {VK_LMENU, false}}, false},
        MenuCase{"only a swallowed key between",
                 {{VK_LMENU, true}, {kSwallowed, true}, {VK_LMENU, false}},
                 true},
        MenuCase{
            "a letter before Alt", {{kLetter, true}, {VK_LMENU, true}, {VK_LMENU, false}}, true},
        MenuCase{"Alt up with no Alt down seen", {{kLetter, true}, {VK_LMENU, false}}, false}),
    [](const ::testing::TestParamInfo<MenuCase>& info) {
        return "Case" + std::to_string(info.index);
    });

TEST_F(SimMenuModeTest, OpenMenu_TakesTheKeys_UntilEscapeOrAltClosesIt) {
    altAlone();
    sim::tapKey(kLetter);
    EXPECT_TRUE(sim::deliveredKeys().back().toMenu) << "a letter goes to the open menu";
    sim::tapKey(VK_ESCAPE);
    EXPECT_FALSE(sim::inMenuMode(window));
    altAlone();
    EXPECT_TRUE(sim::inMenuMode(window));
    altAlone();
    EXPECT_FALSE(sim::inMenuMode(window)) << "Alt again closes the menu";
    sim::tapKey(kLetter);
    EXPECT_FALSE(sim::deliveredKeys().back().toMenu);
}

TEST_F(SimMenuModeTest, WindowWithoutASystemMenu_HasNoMenuToOpen) {
    sim::WindowSpec plain;
    plain.title = L"Plain";
    plain.style = WS_VISIBLE | WS_POPUP;
    const HWND popup = sim::addWindow(plain);
    sim::clickWindow(popup);
    altAlone();
    EXPECT_FALSE(sim::inMenuMode(popup));
}

TEST_F(SimMenuModeTest, MenuEnds_WhenItsWindowLosesTheForeground) {
    altAlone();
    sim::clickWindow(other);
    sim::clickWindow(window);
    EXPECT_FALSE(sim::inMenuMode(window));
}

// SetForegroundWindow's page: all of its conditions must hold, "No menus are
// active" among them; a key of ours does not make up for it.
TEST_F(SimMenuModeTest, WhileAMenuIsOpen_AnotherProgramIsRefusedTheForeground_UnderWindowsRules) {
    sim::setForegroundPolicy(sim::ForegroundPolicy::WindowsRules);
    altAlone();
    keybd_event(VK_CONTROL, 0, 0, 0);
    keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
    EXPECT_FALSE(SetForegroundWindow(other));
    EXPECT_EQ(GetForegroundWindow(), window);

    sim::tapKey(VK_ESCAPE);
    keybd_event(VK_CONTROL, 0, 0, 0);
    keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
    EXPECT_TRUE(SetForegroundWindow(other));
}

// Wine grants it, and the desktop that grants every request stands in for it.
TEST_F(SimMenuModeTest, WhileAMenuIsOpen_TheGrantingDesktopStillGrantsTheForeground) {
    sim::setForegroundPolicy(sim::ForegroundPolicy::Grant);
    altAlone();
    EXPECT_TRUE(SetForegroundWindow(other));
    EXPECT_FALSE(sim::inMenuMode(window));
}

}  // namespace
