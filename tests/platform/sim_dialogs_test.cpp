// Other programs' dialogs on the simulated desktop: disabled owners, each
// group's last active popup, the keyboard focus and where typed keys go.
#include "platform/win32.h"
#include "support/desktop_test.h"

#include <algorithm>
#include <vector>

namespace {

class SimDialogsTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        sim::setForegroundPolicy(sim::ForegroundPolicy::WindowsRules);
        paint = sim::addAppWindow(L"Untitled - Paint", L"C:\\Windows\\System32\\mspaint.exe");
        notepad = sim::addAppWindow(L"Untitled - Notepad", L"C:\\Windows\\System32\\notepad.exe");
        sim::clickWindow(notepad);
    }
    static HWND typedKeyReached() {
        sim::tapKey('A');
        return sim::deliveredKeys().back().window;
    }
    static size_t place(HWND window) {
        const std::vector<HWND> order = sim::zOrder();
        return static_cast<size_t>(std::find(order.begin(), order.end(), window) - order.begin());
    }
    HWND paint = nullptr;
    HWND notepad = nullptr;
};

TEST_F(SimDialogsTest, ModalDialogOfTheProgramInFront_DisablesItsOwnerAndTakesTheKeys) {
    HWND saveAs = sim::openModalDialog(notepad, L"Save As");
    EXPECT_FALSE(IsWindowEnabled(notepad));
    EXPECT_TRUE(GetWindowLongW(notepad, GWL_STYLE) & WS_DISABLED);
    EXPECT_EQ(GetForegroundWindow(), saveAs);
    EXPECT_EQ(GetLastActivePopup(notepad), saveAs);
    EXPECT_EQ(GetWindow(saveAs, GW_OWNER), notepad);
    EXPECT_EQ(typedKeyReached(), saveAs);
}

TEST_F(SimDialogsTest, DisabledOwnerActivated_TakesTheForegroundButTheKeysReachNobody) {
    HWND saveAs = sim::openModalDialog(notepad, L"Save As");
    sim::clickWindow(paint);
    EXPECT_EQ(GetLastActivePopup(notepad), saveAs);
    keybd_event(VK_SHIFT, 0, 0, 0);  // our key event lets the request through
    keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
    ASSERT_TRUE(SetForegroundWindow(notepad));
    EXPECT_EQ(GetForegroundWindow(), notepad);
    EXPECT_EQ(GetLastActivePopup(notepad), notepad) << "the owner itself was active last";
    GUITHREADINFO info{};
    info.cbSize = sizeof(GUITHREADINFO);
    ASSERT_TRUE(GetGUIThreadInfo(0, &info));
    EXPECT_EQ(info.hwndActive, notepad);
    EXPECT_EQ(info.hwndFocus, notepad);
    EXPECT_EQ(sim::keyboardFocus(), nullptr);
    EXPECT_EQ(typedKeyReached(), nullptr);
}

TEST_F(SimDialogsTest, ClosingTheActiveModalDialog_EnablesAndActivatesItsOwner) {
    HWND saveAs = sim::openModalDialog(notepad, L"Save As");
    sim::closeDialog(saveAs);
    EXPECT_FALSE(IsWindow(saveAs));
    EXPECT_TRUE(IsWindowEnabled(notepad));
    EXPECT_EQ(GetForegroundWindow(), notepad);
    EXPECT_EQ(GetLastActivePopup(notepad), notepad);
    EXPECT_EQ(typedKeyReached(), notepad);
}

TEST_F(SimDialogsTest, BoxOpenedInTheBackground_IsTheLastActivePopupWithoutTheForeground) {
    sim::clickWindow(paint);
    HWND box = sim::openMessageBox(notepad, L"Notepad");
    EXPECT_EQ(GetForegroundWindow(), paint);
    EXPECT_EQ(GetLastActivePopup(notepad), box);
    EXPECT_EQ(sim::activeWindowOf(notepad), box);
    EXPECT_LT(place(box), place(notepad)) << "above its owner";
    EXPECT_GT(place(box), place(paint)) << "below the window in front";
}

TEST_F(SimDialogsTest, ClickOnADisabledOwner_ActivatesItsEnabledPopup) {
    HWND saveAs = sim::openModalDialog(notepad, L"Save As");
    sim::clickWindow(paint);
    EXPECT_EQ(GetWindow(notepad, GW_ENABLEDPOPUP), saveAs);
    sim::clickWindow(notepad);
    EXPECT_EQ(GetForegroundWindow(), saveAs);
    EXPECT_EQ(typedKeyReached(), saveAs);
}

TEST_F(SimDialogsTest, NestedBox_IsTheRootOwnersLastActivePopup) {
    HWND saveAs = sim::openModalDialog(notepad, L"Save As");
    HWND replace = sim::openMessageBox(saveAs, L"Confirm Save As");
    EXPECT_FALSE(IsWindowEnabled(saveAs));
    EXPECT_EQ(GetLastActivePopup(notepad), replace);
    EXPECT_EQ(GetLastActivePopup(saveAs), saveAs) << "an owned window names itself";
    sim::closeDialog(replace);
    EXPECT_EQ(GetForegroundWindow(), saveAs);
    EXPECT_EQ(GetLastActivePopup(notepad), saveAs);
}

TEST_F(SimDialogsTest, ModelessBox_LeavesItsOwnerEnabled) {
    HWND find = sim::openModelessBox(notepad, L"Find");
    EXPECT_TRUE(IsWindowEnabled(notepad));
    EXPECT_EQ(typedKeyReached(), find);
    sim::clickWindow(notepad);
    EXPECT_EQ(GetLastActivePopup(notepad), notepad);
    EXPECT_EQ(GetWindow(notepad, GW_ENABLEDPOPUP), find);
    EXPECT_EQ(typedKeyReached(), notepad);
}

TEST_F(SimDialogsTest, MinimisedOwner_HidesItsPopupsAndRestoringShowsThem) {
    HWND saveAs = sim::openModalDialog(notepad, L"Save As");
    ShowWindow(notepad, SW_MINIMIZE);
    EXPECT_FALSE(IsWindowVisible(saveAs));
    EXPECT_EQ(GetLastActivePopup(notepad), saveAs) << "still named while hidden";
    EXPECT_EQ(GetForegroundWindow(), paint);
    sim::setVisible(notepad, true);
    ShowWindow(notepad, SW_RESTORE);
    EXPECT_TRUE(IsWindowVisible(saveAs));
}

TEST_F(SimDialogsTest, HiddenWindow_PassesTheForegroundToItsOwner) {
    HWND find = sim::openModelessBox(notepad, L"Find");
    sim::setVisible(find, false);
    EXPECT_FALSE(IsWindowVisible(find));
    EXPECT_EQ(GetForegroundWindow(), notepad);
    EXPECT_EQ(GetWindow(notepad, GW_ENABLEDPOPUP), notepad) << "a hidden popup is passed over";
}

}  // namespace
