// Message boxes, the modal dialog and the popup menu, as a user meets them.
#include "platform/win32.h"
#include "support/desktop_test.h"

#include <vector>

namespace {

// Adds nothing to DesktopTest but a suite name. The blocking calls in this file return within the
// test because a responder installed beforehand plays the user or, without one, a default outcome
// applies; the records are read afterwards.
class SimBoxesTest : public DesktopTest {};

TEST_F(SimBoxesTest, MessageBox_IsRecorded_AndAnsweredByDefaultOrByTheUser) {
    // With no responder installed a box still returns: IDNO for a Yes/No box, IDOK for one with
    // only an OK button.
    EXPECT_EQ(MessageBoxW(nullptr, L"Exit?", L"Velmora Demo", MB_YESNO | MB_TOPMOST), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, L"Done", nullptr, MB_OK | MB_ICONERROR), IDOK);
    // IDCANCEL is no button of a Yes/No box, so a failed condition shows up as a result that
    // differs from both IDYES and the default IDNO.
    sim::answerMessageBoxes([](const sim::MessageBoxRecord& box) {
        // A responder may call back into the stand-in: the lock is not held.
        return GetForegroundWindow() == nullptr && box.text == L"Buy?" ? IDYES : IDCANCEL;
    });
    EXPECT_EQ(MessageBoxW(nullptr, L"Buy?", L"Velmora Demo", MB_YESNO), IDYES);
    // Boxes answered by default and by the responder land in the same record, in call order.
    ASSERT_EQ(sim::messageBoxes().size(), 3u);
    EXPECT_EQ(sim::messageBoxes()[0].text, L"Exit?");
    EXPECT_EQ(sim::messageBoxes()[0].caption, L"Velmora Demo");
    EXPECT_EQ(sim::messageBoxes()[0].flags, static_cast<UINT>(MB_YESNO | MB_TOPMOST));
    // A null caption is recorded as empty text.
    EXPECT_EQ(sim::messageBoxes()[1].caption, L"");
}

struct DialogLog {
    std::vector<UINT> messages;
    LPARAM initParam = 0;
};
// Global because a dialog procedure is a plain function pointer and cannot capture the fixture.
DialogLog dialogLog;

INT_PTR CALLBACK welcomeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    dialogLog.messages.push_back(message);
    if (message == WM_INITDIALOG) dialogLog.initParam = lParam;
    // The low word of wParam is the control's id; the high word carries the notification code.
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        // EndDialog does not return from DialogBoxParamW by itself, it only sets the result. 5
        // differs from IDOK, which is 1, so the test can tell this result from the command's id.
        EndDialog(dialog, 5);
        return TRUE;
    }
    return FALSE;
}

class SimDialogTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        // The log outlives each test, so without this reset the exact message lists below would
        // include an earlier test's messages.
        dialogLog = DialogLog{};
    }
};

TEST_F(SimDialogTest, Dialog_IsUpWhileTheUserActs_AndEndsWithTheCommandsResult) {
    HWND seenDialog = nullptr;
    // Runs inside DialogBoxParamW, after WM_INITDIALOG and before WM_DESTROY, which is the only
    // time the dialog can be inspected as a live window.
    sim::answerDialogs([&](HWND dialog) {
        seenDialog = dialog;
        wchar_t caption[32];
        wchar_t className[16];
        // The length leaves out the terminating null: 7 + 1 + 4 = 12 characters.
        EXPECT_EQ(GetWindowTextW(dialog, caption, 32), 12);
        EXPECT_EQ(std::wstring(caption), L"Velmora Demo");
        GetClassNameW(dialog, className, 16);
        EXPECT_EQ(std::wstring(className), L"#32770");
        EXPECT_EQ(GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST, WS_EX_TOPMOST);
        EXPECT_TRUE(IsWindowVisible(dialog));
        EXPECT_EQ(GetWindowThreadProcessId(dialog, nullptr), GetCurrentThreadId());
        EXPECT_FALSE(sim::dialogEnded(dialog));
        EXPECT_EQ(sim::sendDialogCommand(dialog, IDOK), TRUE);
        // Ended already, although DialogBoxParamW has yet to return.
        EXPECT_TRUE(sim::dialogEnded(dialog));
    });
    INT_PTR result =
        DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101), nullptr, welcomeProc, 9);
    EXPECT_EQ(result, 5);
    EXPECT_EQ(dialogLog.initParam, 9);
    EXPECT_EQ(dialogLog.messages, (std::vector<UINT>{WM_INITDIALOG, WM_COMMAND, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(seenDialog));
    ASSERT_EQ(sim::dialogs().size(), 1u);
    EXPECT_EQ(sim::dialogs()[0].templateId, 101);
    EXPECT_EQ(sim::dialogs()[0].dialog, seenDialog);
}

// The user's click in a dialog of ours is the last input event, and it went to
// this process: while another program is in front, the next request of ours
// is granted under the system's rules; the user's next key elsewhere, or that
// request itself, ends the leave.
TEST_F(SimDialogTest, ClickInADialogOfOurs_LetsOneRequestThroughUntilTheUsersNextInput) {
    // Both outcomes depend on these rules, which refuse a request from a process without recent
    // input.
    sim::setForegroundPolicy(sim::ForegroundPolicy::WindowsRules);
    HWND paint = sim::addAppWindow(L"Untitled - Paint", L"C:\\Windows\\System32\\mspaint.exe");
    HWND notepad = sim::addAppWindow(L"Untitled - Notepad", L"C:\\Windows\\System32\\notepad.exe");
    struct Case {
        const char* name;
        bool userTypesAfterTheClick;
        bool granted;
    };
    for (const Case& c : {Case{"nothing after the click", false, true},
                          Case{"the user types after the click", true, false}}) {
        SCOPED_TRACE(c.name);
        // Starts each round alike: the first one leaves Paint in front, and this click puts
        // Notepad back and makes the last input event Notepad's.
        sim::clickWindow(notepad);
        ASSERT_FALSE(SetForegroundWindow(paint)) << "refused before any input of ours";
        sim::answerDialogs([&](HWND dialog) { sim::sendDialogCommand(dialog, IDOK); });
        DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101), nullptr, welcomeProc, 0);
        // Notepad is in front, so this key goes there and the last input is no longer ours.
        if (c.userTypesAfterTheClick) sim::tapKey('A');
        EXPECT_EQ(SetForegroundWindow(paint) != FALSE, c.granted);
        EXPECT_EQ(GetForegroundWindow(), c.granted ? paint : notepad);
        if (c.granted) {
            // The granted request used up the leave, so asking for Notepad straight after is
            // refused.
            EXPECT_FALSE(SetForegroundWindow(notepad)) << "one click, one request";
        }
    }
}

// Without a responder nobody ends the dialog. It is taken down with -1 instead of blocking the
// test, hence WM_DESTROY with no WM_COMMAND before it.
TEST_F(SimDialogTest, DialogTheUserLeavesOpen_EndsWithMinusOne) {
    EXPECT_EQ(
        DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101), nullptr, welcomeProc, 0),
        -1);
    EXPECT_EQ(dialogLog.messages, (std::vector<UINT>{WM_INITDIALOG, WM_DESTROY}));
    EXPECT_TRUE(sim::zOrder().empty());
}

TEST_F(SimDialogTest, UnknownTemplate_GivesMinusOne_AndNoDialog) {
    bool responderCalled = false;
    sim::answerDialogs([&](HWND) { responderCalled = true; });
    EXPECT_EQ(
        DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(102), nullptr, welcomeProc, 0),
        -1);
    // -1 is also the result of a dialog left open; the silent responder and the empty log tell
    // this failure apart, as not even WM_INITDIALOG was sent.
    EXPECT_FALSE(responderCalled);
    EXPECT_TRUE(dialogLog.messages.empty());
}

std::vector<WPARAM> commands;

LRESULT CALLBACK trayProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    // For a menu command the high word is 0, so the whole wParam equals the item's id.
    if (message == WM_COMMAND) commands.push_back(wParam);
    return 0;
}

class SimMenuTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        commands.clear();
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = trayProc;
        windowClass.lpszClassName = L"TrayTest";
        RegisterClassExW(&windowClass);
        // A message-only window receives posted commands without taking a place on the desktop.
        owner = CreateWindowExW(0, L"TrayTest", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                nullptr);
        menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, 1, L"Demo Order");
        AppendMenuW(menu, MF_STRING, 2, L"Exit");
        sim::setCursorPos(800, 600);
    }
    HWND owner = nullptr;
    HMENU menu = nullptr;
};

TEST_F(SimMenuTest, PickedItem_ReachesTheOwnerAsAPostedCommand) {
    // Index 1 is the second item, Exit, whose id is 2.
    sim::answerMenus([](const sim::MenuRecord& shown) { return shown.items.at(1).id; });
    POINT cursor{};
    ASSERT_TRUE(GetCursorPos(&cursor));
    // Without TPM_RETURNCMD the result says only that the menu was shown, not which item was
    // picked.
    EXPECT_TRUE(TrackPopupMenu(menu, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, owner, nullptr));
    // Still empty: the command is posted, not sent, so the owner sees it only once the queue is
    // pumped.
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(sim::pumpThreadMessages(), 1);
    EXPECT_EQ(commands, (std::vector<WPARAM>{2}));
    EXPECT_TRUE(DestroyMenu(menu));

    ASSERT_EQ(sim::menus().size(), 1u);
    // Read after DestroyMenu, so that the destroyed flag is already set.
    const sim::MenuRecord record = sim::menus()[0];
    ASSERT_EQ(record.items.size(), 2u);
    EXPECT_EQ(record.items[0].text, L"Demo Order");
    EXPECT_EQ(record.trackFlags, static_cast<UINT>(TPM_RIGHTBUTTON));
    EXPECT_EQ(record.x, 800);
    EXPECT_EQ(record.y, 600);
    EXPECT_EQ(record.owner, owner);
    EXPECT_TRUE(record.destroyed);
}

TEST_F(SimMenuTest, ClickElsewhere_PostsNothing) {
    EXPECT_TRUE(TrackPopupMenu(menu, TPM_RIGHTBUTTON, 0, 0, 0, owner, nullptr));
    EXPECT_EQ(sim::queuedMessages(), 0);
    ASSERT_EQ(sim::menus().size(), 1u);
    // Showing a menu does not destroy it; that is left to the program.
    EXPECT_FALSE(sim::menus()[0].destroyed);
}

TEST_F(SimMenuTest, DestroyedMenu_CanNeitherBeShownNorDestroyedAgain) {
    // From here on the handle is dead, and each call that takes it must fail.
    ASSERT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(DestroyMenu(menu));
    EXPECT_FALSE(AppendMenuW(menu, MF_STRING, 3, L"More"));
    EXPECT_FALSE(TrackPopupMenu(menu, TPM_RIGHTBUTTON, 0, 0, 0, owner, nullptr));
}

}  // namespace
