// Who may bring a window forward, and what showing and minimising do to the
// foreground.
#include "platform/win32.h"
#include "support/desktop_test.h"

#include <ostream>
#include <string>
#include <thread>
#include <tuple>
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
    // Z-order: notepad (in front), a minimised window, a hidden one, paint.
    // Neither of the two in between may take the foreground.
    void putHiddenAndMinimisedWindowsBetweenNotepadAndPaint() {
        HWND hidden = sim::addAppWindow(L"Hidden", L"C:\\hidden.exe");
        sim::setStyle(hidden, 0);
        HWND minimised = sim::addAppWindow(L"Minimised", L"C:\\minimised.exe");
        sim::setMinimised(minimised, true);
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

// The window in front goes (closed, or its program ended): the next visible,
// restored window in z-order is activated, as Alt+Esc would; with none left
// there is no foreground window.
TEST_F(SimForegroundTest, ForegroundWindowGone_PassesTheForegroundToTheNextWindow) {
    putHiddenAndMinimisedWindowsBetweenNotepadAndPaint();

    sim::destroyWindow(notepad);
    EXPECT_EQ(GetForegroundWindow(), paint);
    EXPECT_EQ(sim::zOrder().front(), paint);

    DWORD paintProcess = 0;
    GetWindowThreadProcessId(paint, &paintProcess);
    sim::endProcess(paintProcess);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
}

TEST_F(SimForegroundTest, WindowBehindGone_LeavesTheForegroundAlone) {
    sim::destroyWindow(paint);
    EXPECT_EQ(GetForegroundWindow(), notepad);
}

// ---- The system's rules for who may move the foreground ----------------------

namespace {

// What happens before our request or restore, with notepad in front and
// Paint, another program's window, the one asked for.
enum class Before {
    Nothing,
    KeyTapOfOurs,
    KeyTapThenUserKey,
    KeyTapThenUserClick,
    UserKeyThenKeyTap,
    Attached,
    OurWindowInFront,
    NoWindowInFront,
    FrontLockedThenKeyTap,
    FrontLockedThenUserAltThenKeyTap,
    FrontLockedThenUserClickThenKeyTap,
};

enum class Ask { Request, Restore, RestoreAsync };

struct RuleCase {
    const char* name;
    Before before;
    bool granted;
};

void PrintTo(const RuleCase& c, std::ostream* out) {
    *out << c.name;
}

void tapKeyOfOurs() {
    keybd_event(VK_CONTROL, 0, 0, 0);
    keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
}

class WindowsRulesTest : public SimForegroundTest,
                         public ::testing::WithParamInterface<std::tuple<RuleCase, Ask>> {
protected:
    void SetUp() override {
        SimForegroundTest::SetUp();
        sim::setForegroundPolicy(sim::ForegroundPolicy::WindowsRules);
    }
    // Leaves notepad in front unless the case puts another window there.
    void prepare(Before before) {
        const DWORD notepadThread = GetWindowThreadProcessId(notepad, nullptr);
        switch (before) {
            case Before::Nothing:
                break;
            case Before::KeyTapOfOurs:
                tapKeyOfOurs();
                break;
            case Before::KeyTapThenUserKey:
                tapKeyOfOurs();
                sim::tapKey('A');
                break;
            case Before::KeyTapThenUserClick:
                tapKeyOfOurs();
                sim::clickWindow(notepad);
                break;
            case Before::UserKeyThenKeyTap:
                sim::tapKey('A');
                tapKeyOfOurs();
                break;
            case Before::Attached:
                AttachThreadInput(GetCurrentThreadId(), notepadThread, TRUE);
                break;
            case Before::OurWindowInFront:
                sim::clickWindow(openOwnTestWindow(WS_VISIBLE | WS_OVERLAPPEDWINDOW));
                break;
            case Before::NoWindowInFront:
                sim::clearForeground();
                break;
            case Before::FrontLockedThenKeyTap:
                sim::lockForegroundByFrontProgram();
                tapKeyOfOurs();
                break;
            case Before::FrontLockedThenUserAltThenKeyTap:
                sim::lockForegroundByFrontProgram();
                // Alt alone opens the menu of the window in front, which would
                // refuse the request for a reason of its own: Escape leaves it.
                sim::tapKey(VK_MENU);
                sim::tapKey(VK_ESCAPE);
                tapKeyOfOurs();
                break;
            case Before::FrontLockedThenUserClickThenKeyTap:
                sim::lockForegroundByFrontProgram();
                sim::clickWindow(notepad);
                tapKeyOfOurs();
                break;
        }
    }
};

}  // namespace

TEST_P(WindowsRulesTest, AnotherProgramsWindow_ComesForwardOnlyOnTheSystemsTerms) {
    const auto& [rule, ask] = GetParam();
    if (ask != Ask::Request) sim::setMinimised(paint, true);
    prepare(rule.before);
    const HWND frontBefore = GetForegroundWindow();

    BOOL answer = FALSE;
    if (ask == Ask::Request) answer = SetForegroundWindow(paint);
    if (ask == Ask::Restore) answer = ShowWindow(paint, SW_RESTORE);
    if (ask == Ask::RestoreAsync) {
        answer = ShowWindowAsync(paint, SW_RESTORE);
        EXPECT_TRUE(IsIconic(paint)) << "posted: Paint's thread has not taken it yet";
        sim::letProgramsAnswer();
    }

    EXPECT_EQ(GetForegroundWindow(), rule.granted ? paint : frontBefore);
    if (ask == Ask::Request) {
        EXPECT_EQ(answer, rule.granted ? TRUE : FALSE);
    } else {
        EXPECT_FALSE(IsIconic(paint)) << "restored whether or not it comes forward";
    }
    if (rule.before == Before::Attached) {
        AttachThreadInput(GetCurrentThreadId(), GetWindowThreadProcessId(notepad, nullptr), FALSE);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsRulesTest,
    ::testing::Combine(
        ::testing::Values(
            RuleCase{"no input of ours", Before::Nothing, false},
            RuleCase{"a key tap of ours", Before::KeyTapOfOurs, true},
            RuleCase{"a key tap of ours, then the user's key", Before::KeyTapThenUserKey, false},
            RuleCase{"a key tap of ours, then the user's click", Before::KeyTapThenUserClick,
                     false},
            RuleCase{"the user's key, then a key tap of ours", Before::UserKeyThenKeyTap, true},
            RuleCase{"our input attached to the front thread", Before::Attached, true},
            RuleCase{"a window of ours in front", Before::OurWindowInFront, true},
            RuleCase{"no window in front", Before::NoWindowInFront, true},
            RuleCase{"the front program locked the foreground", Before::FrontLockedThenKeyTap,
                     false},
            RuleCase{"locked, then the user pressed Alt", Before::FrontLockedThenUserAltThenKeyTap,
                     true},
            RuleCase{"locked, then the user clicked", Before::FrontLockedThenUserClickThenKeyTap,
                     true}),
        ::testing::Values(Ask::Request, Ask::Restore, Ask::RestoreAsync)));

TEST_F(SimForegroundTest, Minimising_PassesTheForegroundToTheNextRestoredVisibleWindow) {
    putHiddenAndMinimisedWindowsBetweenNotepadAndPaint();

    EXPECT_TRUE(ShowWindow(notepad, SW_MINIMIZE));
    EXPECT_TRUE(IsIconic(notepad));
    EXPECT_EQ(GetForegroundWindow(), paint);

    ShowWindow(paint, SW_MINIMIZE);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
}

// Under the system's rules the restore of another program's window activates
// it on the terms of a request: here a key tap of ours just before.
TEST_F(SimForegroundTest, RestoringAfterAKeyTapOfOurs_ActivatesTheWindow) {
    ShowWindow(paint, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(paint));
    keybd_event(VK_CONTROL, 0, 0, 0);
    keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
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
