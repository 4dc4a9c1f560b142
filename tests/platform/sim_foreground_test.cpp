// Who may bring a window forward, and what showing and minimising do to the
// foreground.
#include "platform/win32.h"
#include "support/desktop_test.h"

#include <string>
#include <thread>
#include <vector>

namespace {

class SimForegroundTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        paint = sim::addAppWindow(L"Untitled - Paint", L"C:\\Windows\\System32\\mspaint.exe");
        notepad = sim::addAppWindow(L"Untitled - Notepad", L"C:\\Windows\\System32\\notepad.exe");
        sim::clickWindow(notepad);
    }
    HWND paint = nullptr;
    HWND notepad = nullptr;
};

TEST_F(SimForegroundTest, AddedWindow_GoesOnTop_ButLeavesTheForegroundAlone) {
    HWND explorer = sim::addAppWindow(L"Desktop", L"C:\\Windows\\explorer.exe");
    EXPECT_EQ(sim::zOrder().front(), explorer);
    EXPECT_EQ(GetForegroundWindow(), notepad);
}

TEST_F(SimForegroundTest, EachPolicy_GrantsOrRefusesARequest) {
    struct Case {
        const char* name;
        sim::ForegroundPolicy policy;
        bool tapFirst;
        bool attachFirst;
        bool granted;
    };
    const std::vector<Case> cases = {
        {"grant", sim::ForegroundPolicy::Grant, false, false, true},
        {"refuse", sim::ForegroundPolicy::Refuse, true, true, false},
        {"tap missing", sim::ForegroundPolicy::GrantAfterKeyTap, false, false, false},
        {"tap made", sim::ForegroundPolicy::GrantAfterKeyTap, true, false, true},
        {"not attached", sim::ForegroundPolicy::GrantWhileAttached, false, false, false},
        {"attached", sim::ForegroundPolicy::GrantWhileAttached, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::clickWindow(notepad);
        sim::setForegroundPolicy(c.policy);
        DWORD foregroundThread = GetWindowThreadProcessId(notepad, nullptr);
        if (c.tapFirst) {
            keybd_event(VK_MENU, 0, 0, 0);
            keybd_event(VK_MENU, 0, KEYEVENTF_KEYUP, 0);
        }
        if (c.attachFirst) AttachThreadInput(GetCurrentThreadId(), foregroundThread, TRUE);
        EXPECT_EQ(SetForegroundWindow(paint), c.granted ? TRUE : FALSE);
        EXPECT_EQ(GetForegroundWindow(), c.granted ? paint : notepad);
        EXPECT_EQ(sim::zOrder().front(), c.granted ? paint : notepad);
        ASSERT_FALSE(sim::foregroundRequests().empty());
        EXPECT_EQ(sim::foregroundRequests().back().window, paint);
        EXPECT_EQ(sim::foregroundRequests().back().granted, c.granted);
        if (c.attachFirst) AttachThreadInput(GetCurrentThreadId(), foregroundThread, FALSE);
    }
}

TEST_F(SimForegroundTest, KeyTap_IsUsedUpByTheNextRequest) {
    sim::setForegroundPolicy(sim::ForegroundPolicy::GrantAfterKeyTap);
    keybd_event(VK_MENU, 0, 0, 0);
    keybd_event(VK_MENU, 0, KEYEVENTF_KEYUP, 0);
    EXPECT_TRUE(SetForegroundWindow(paint));
    EXPECT_FALSE(SetForegroundWindow(notepad));
    EXPECT_EQ(GetForegroundWindow(), paint);
}

TEST_F(SimForegroundTest, UserKeys_DoNotCountAsATap) {
    sim::setForegroundPolicy(sim::ForegroundPolicy::GrantAfterKeyTap);
    sim::tapKey(VK_MENU);
    EXPECT_FALSE(SetForegroundWindow(paint));
}

TEST_F(SimForegroundTest, Attachment_CountsOnlyForTheCallingThread_AndEndsWhenDetached) {
    sim::setForegroundPolicy(sim::ForegroundPolicy::GrantWhileAttached);
    DWORD foregroundThread = GetWindowThreadProcessId(notepad, nullptr);
    DWORD otherThread = 0;
    std::thread other([&] {
        otherThread = GetCurrentThreadId();
        AttachThreadInput(otherThread, foregroundThread, TRUE);
    });
    other.join();
    EXPECT_TRUE(sim::inputAttached());
    EXPECT_FALSE(SetForegroundWindow(paint));

    ASSERT_TRUE(AttachThreadInput(GetCurrentThreadId(), foregroundThread, TRUE));
    ASSERT_TRUE(AttachThreadInput(GetCurrentThreadId(), foregroundThread, FALSE));
    EXPECT_FALSE(SetForegroundWindow(paint));
    ASSERT_EQ(sim::attachCalls().size(), 3u);
    EXPECT_EQ(sim::attachCalls()[0].from, otherThread);
    EXPECT_EQ(sim::attachCalls()[2].attach, FALSE);
}

TEST_F(SimForegroundTest, DeadWindow_IsNeverBroughtForward) {
    sim::destroyWindow(paint);
    EXPECT_FALSE(SetForegroundWindow(paint));
    EXPECT_EQ(GetForegroundWindow(), notepad);
    ASSERT_EQ(sim::foregroundRequests().size(), 1u);
    EXPECT_FALSE(sim::foregroundRequests()[0].granted);
}

TEST_F(SimForegroundTest, ForegroundWindowDestroyed_LeavesNoForeground) {
    sim::destroyWindow(notepad);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
}

TEST_F(SimForegroundTest, Minimising_PassesTheForegroundToTheNextRestoredVisibleWindow) {
    HWND hidden = sim::addAppWindow(L"Hidden", L"C:\\hidden.exe");
    sim::setStyle(hidden, 0);
    HWND minimised = sim::addAppWindow(L"Minimised", L"C:\\minimised.exe");
    sim::setMinimised(minimised, true);
    sim::clickWindow(notepad);  // z-order: notepad, minimised, hidden, paint

    EXPECT_TRUE(ShowWindow(notepad, SW_MINIMIZE));
    EXPECT_TRUE(IsIconic(notepad));
    EXPECT_EQ(GetForegroundWindow(), paint);

    ShowWindow(paint, SW_MINIMIZE);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
}

TEST_F(SimForegroundTest, Restoring_ActivatesTheWindow) {
    ShowWindow(paint, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(paint));
    ShowWindow(paint, SW_RESTORE);
    EXPECT_FALSE(IsIconic(paint));
    EXPECT_EQ(GetForegroundWindow(), paint);
    EXPECT_EQ(sim::zOrder().front(), paint);
    ASSERT_EQ(sim::showCalls().size(), 2u);
    EXPECT_EQ(sim::showCalls()[1].command, SW_RESTORE);
}

TEST_F(SimForegroundTest, HideAndShow_ChangeVisibility) {
    EXPECT_TRUE(ShowWindow(notepad, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(notepad));
    EXPECT_EQ(GetForegroundWindow(), paint);
    EXPECT_FALSE(ShowWindow(notepad, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(notepad));
}

TEST_F(SimForegroundTest, Click_BringsForwardEvenWhenRequestsAreRefused) {
    sim::setForegroundPolicy(sim::ForegroundPolicy::Refuse);
    sim::setMinimised(paint, true);
    sim::clickWindow(paint);
    EXPECT_EQ(GetForegroundWindow(), paint);
    EXPECT_FALSE(IsIconic(paint));
    sim::clearForeground();
    EXPECT_EQ(GetForegroundWindow(), nullptr);
}

TEST_F(SimForegroundTest, FlashWindow_IsRecordedInOrder) {
    FlashWindow(paint, TRUE);
    FlashWindow(notepad, TRUE);
    EXPECT_EQ(sim::flashedWindows(), (std::vector<HWND>{paint, notepad}));
}

}  // namespace
