#include "app/welcome_dialog.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "base/app_globals.h"
#include "app_test_helpers.h"
#include "hook/switch_signals.h"
#include "res/resource.h"
#include "support/desktop_test.h"

namespace {

const std::wstring kUnableText =
    L"Unable to open applications for demo.\nYou can still use Velmora with your v5y3s1 "
    L"applications but there won't be any data to work with.";

class WelcomeDialogTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        appInstance = sim::moduleHandle();
    }

    // Shows the dialog as start-up does; `user` acts while it is up.
    INT_PTR showWelcome(std::function<void(HWND)> user) {
        sim::answerDialogs(std::move(user));
        return DialogBoxParamW(appInstance, MAKEINTRESOURCEW(IDD_WELCOME), nullptr,
                               welcomeDialogProc, 0);
    }
    // The user clicks one control; what the procedure answered is kept.
    INT_PTR clickInDialog(WORD control) {
        return showWelcome([this, control](HWND dialog) {
            commandResult = sim::sendDialogCommand(dialog, control);
        });
    }

    INT_PTR commandResult = 0;
};

bool grantedRequestFor(HWND window) {
    for (const sim::ForegroundRequest& request : sim::foregroundRequests()) {
        if (request.window == window && request.granted) {
            return true;
        }
    }
    return false;
}

}  // namespace

TEST_F(WelcomeDialogTest, Ok_OpensTheThreeApps_BringsNotepadForward_AndRequestsTheWalkthrough) {
    registerDemoPrograms();
    const int64_t shownAt = sim::now();

    EXPECT_EQ(clickInDialog(IDOK), 2);

    EXPECT_EQ(commandResult, TRUE);
    ASSERT_EQ(sim::dialogs().size(), 1u);
    EXPECT_EQ(sim::dialogs()[0].templateId, 101);
    EXPECT_TRUE(sim::dialogEnded(sim::dialogs()[0].dialog));
    // By full path, from where Windows keeps them: nothing is looked for in
    // the current directory.
    const std::vector<std::wstring> programs = {L"C:\\Windows\\explorer.exe",
                                                L"C:\\Windows\\System32\\mspaint.exe",
                                                L"C:\\Windows\\System32\\notepad.exe"};
    ASSERT_EQ(sim::shellExecutions().size(), programs.size());
    for (std::size_t i = 0; i < programs.size(); ++i) {
        const sim::ShellExecuteRecord launch = sim::shellExecutions()[i];
        EXPECT_EQ(launch.file, programs[i]);
        EXPECT_EQ(launch.owner, nullptr);
        EXPECT_EQ(launch.verb, L"open");
        EXPECT_EQ(launch.parameters, L"");
        EXPECT_EQ(launch.directory, L"");
        EXPECT_EQ(launch.showCommand, SW_SHOWNORMAL);
    }
    EXPECT_EQ(sim::now() - shownAt, 1'000'000'000);  // the one-second wait
    HWND notepad = FindWindowW(nullptr, L"Untitled - Notepad");
    ASSERT_NE(notepad, nullptr);
    // The click on OK was the user's last input, and it went to us: Windows
    // grants the plain request.
    EXPECT_TRUE(grantedRequestFor(notepad));
    EXPECT_EQ(GetForegroundWindow(), notepad);
    EXPECT_EQ(switchSignals.demoOrderRequested.load(), 1);
    EXPECT_TRUE(sim::messageBoxes().empty());
    EXPECT_EQ(sim::openProcessHandles(), 0);
}

TEST_F(WelcomeDialogTest, OkWithAppsNotConfirmed_ShowsTheUnableBox_AfterTheDialogHasGone) {
    struct FailureCase {
        const char* name;
        std::function<void()> arrange;
    };
    const FailureCase cases[] = {
        {"Notepad's file name is another program's", [] { registerDemoPrograms(L"notepad2.exe"); }},
        {"the process snapshot fails",
         [] {
             registerDemoPrograms();
             sim::failProcessSnapshot(true);
         }},
        {"Paint cannot be started",
         [] {
             registerExplorer();
             registerNotepad();
         }},
        {"nothing can be started", [] {}},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        sim::reset();
        resetSwitchSignals();
        c.arrange();
        bool dialogGoneBeforeBox = false;
        sim::answerMessageBoxes([&dialogGoneBeforeBox](const sim::MessageBoxRecord&) {
            dialogGoneBeforeBox = sim::dialogEnded(sim::dialogs().back().dialog);
            return IDOK;
        });

        EXPECT_EQ(clickInDialog(IDOK), 2);

        // Every program found where Windows keeps it is started, by full
        // path; one found nowhere (Paint here) is not.
        EXPECT_GE(sim::shellExecutions().size(), 2u);
        for (const sim::ShellExecuteRecord& launch : sim::shellExecutions()) {
            EXPECT_EQ(launch.file.rfind(L"C:\\Windows\\", 0), 0u) << narrow(launch.file);
        }
        ASSERT_EQ(sim::messageBoxes().size(), 1u);
        const sim::MessageBoxRecord box = sim::messageBoxes()[0];
        EXPECT_EQ(box.owner, nullptr);
        EXPECT_EQ(box.text, kUnableText);
        EXPECT_EQ(box.caption, L"Velmora Demo");
        EXPECT_EQ(box.flags, 0x40000u);
        EXPECT_TRUE(dialogGoneBeforeBox);
        EXPECT_EQ(switchSignals.demoOrderRequested.load(), 0);
        EXPECT_EQ(sim::openProcessHandles(), 0);
    }
}

// Windows 11's packaged Notepad runs as Notepad.exe.
TEST_F(WelcomeDialogTest, OkWithNotepadsFileNameInCapitals_StillConfirmsTheApps) {
    for (const wchar_t* exeFile : {L"Notepad.exe", L"NOTEPAD.EXE", L"nOtEpAd.ExE"}) {
        SCOPED_TRACE(narrow(exeFile));
        sim::reset();
        resetSwitchSignals();
        appInstance = sim::moduleHandle();
        registerDemoPrograms(exeFile);

        EXPECT_EQ(clickInDialog(IDOK), 2);

        EXPECT_TRUE(sim::messageBoxes().empty());
        EXPECT_EQ(GetForegroundWindow(), FindWindowW(nullptr, L"Untitled - Notepad"));
        EXPECT_EQ(switchSignals.demoOrderRequested.load(), 1);
    }
}

TEST_F(WelcomeDialogTest,
       OkWithoutAnUntitledNotepad_LeavesTheForeground_ButRequestsTheWalkthrough) {
    registerDemoPrograms(L"notepad.exe", L"notes.txt - Notepad");

    EXPECT_EQ(clickInDialog(IDOK), 2);

    HWND notes = FindWindowW(nullptr, L"notes.txt - Notepad");
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(GetForegroundWindow(), notes);  // the last program opened stays in front
    for (const sim::ForegroundRequest& request : sim::foregroundRequests()) {
        EXPECT_FALSE(request.granted);
    }
    EXPECT_EQ(switchSignals.demoOrderRequested.load(), 1);
    EXPECT_TRUE(sim::messageBoxes().empty());
}

namespace {

// On a busy machine a program's window opens seconds after it was started.
// The walkthrough waits for the three programs' windows, looking every
// 100 ms, at most 10 s beyond the one-second wait: a window that opened
// during the walk would take the front by itself and be passed over.
struct LateWindowCase {
    const char* name;
    int opensAtSleep;  // the Sleep of the OK at whose end File Explorer opens; 0: never
    int64_t okTakes;
};

void PrintTo(const LateWindowCase& c, std::ostream* out) {
    *out << c.name;
}

// At the end of the n-th Sleep of 100 ms or more from now.
void atSleep(int n, std::function<void()> event) {
    if (n <= 0) return;
    sim::duringNextSleep(100, [n, event] {
        if (n == 1) {
            event();
        } else {
            atSleep(n - 1, event);
        }
    });
}

class LateWindowTest : public WelcomeDialogTest,
                       public ::testing::WithParamInterface<LateWindowCase> {};

TEST_P(LateWindowTest, Ok_StartsTheWalkthroughOnceTheProgramsWindowsAreOpen) {
    const LateWindowCase& c = GetParam();
    registerPaint();
    registerNotepad();
    // The shell runs; the File Explorer window it is asked for comes late.
    sim::WindowSpec fileExplorer;
    fileExplorer.title = L"Desktop";
    fileExplorer.className = L"CabinetWClass";
    fileExplorer.processId = sim::addProcess(L"C:\\Windows\\explorer.exe");
    HWND opened = nullptr;
    bool walkthroughAskedBefore = false;
    atSleep(c.opensAtSleep, [&] {
        walkthroughAskedBefore = switchSignals.demoOrderRequested.load() != 0;
        opened = sim::addWindow(fileExplorer);
    });
    const int64_t shownAt = sim::now();

    EXPECT_EQ(clickInDialog(IDOK), 2);

    EXPECT_EQ(sim::now() - shownAt, c.okTakes);
    EXPECT_EQ(opened != nullptr, c.opensAtSleep > 0);
    EXPECT_FALSE(walkthroughAskedBefore)
        << "the walkthrough was asked for before the window opened";
    const HWND notepad = FindWindowW(nullptr, L"Untitled - Notepad");
    EXPECT_TRUE(grantedRequestFor(notepad));
    EXPECT_EQ(switchSignals.demoOrderRequested.load(), 1);
    EXPECT_TRUE(sim::messageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LateWindowTest,
    ::testing::Values(
        LateWindowCase{"opens at the second look: the walkthrough 200 ms later", 3, 1200 * kMs},
        LateWindowCase{"opens at the last look", 101, 11 * kSeconds},
        LateWindowCase{"never opens: the walkthrough after 10 s more", 0, 11 * kSeconds}));

}  // namespace

TEST_F(WelcomeDialogTest, CloseBoxOrEscape_StartsNothing) {
    registerDemoPrograms();
    const int64_t shownAt = sim::now();

    EXPECT_EQ(clickInDialog(IDCANCEL), 2);

    EXPECT_EQ(commandResult, TRUE);
    EXPECT_TRUE(sim::dialogEnded(sim::dialogs()[0].dialog));
    EXPECT_TRUE(sim::shellExecutions().empty());
    EXPECT_TRUE(sim::messageBoxes().empty());
    EXPECT_EQ(switchSignals.demoOrderRequested.load(), 0);
    EXPECT_EQ(sim::now(), shownAt);
}

TEST_F(WelcomeDialogTest, CommandsAreTakenByTheirLowWord) {
    registerDemoPrograms();
    showWelcome([](HWND dialog) {
        // An accelerator sends its command with 1 in the high word.
        EXPECT_EQ(welcomeDialogProc(dialog, WM_COMMAND, (1u << 16) | IDOK, 0), TRUE);
    });
    EXPECT_EQ(sim::shellExecutions().size(), 3u);
    EXPECT_EQ(switchSignals.demoOrderRequested.load(), 1);
}

TEST_F(WelcomeDialogTest, OtherControlsAndMessages_AreLeftToTheDialog) {
    registerDemoPrograms();
    bool endedByOtherCommand = true;
    showWelcome([&endedByOtherCommand](HWND dialog) {
        EXPECT_EQ(welcomeDialogProc(dialog, WM_INITDIALOG, 0, 0), TRUE);
        EXPECT_EQ(sim::sendDialogCommand(dialog, 1000), FALSE);
        EXPECT_EQ(welcomeDialogProc(dialog, WM_TIMER, 1, 0), FALSE);
        EXPECT_EQ(welcomeDialogProc(dialog, WM_CLOSE, 0, 0), FALSE);
        endedByOtherCommand = sim::dialogEnded(dialog);
    });
    EXPECT_FALSE(endedByOtherCommand);
    EXPECT_TRUE(sim::shellExecutions().empty());
    EXPECT_TRUE(sim::messageBoxes().empty());
}

class IsProcessRunningTest : public DesktopTest {};

TEST_F(IsProcessRunningTest, MatchesTheWholeFileName_LetterCaseAside) {
    sim::addProcess(L"C:\\Windows\\System32\\notepad.exe");
    sim::addProcess(L"C:\\Windows\\explorer.exe");
    struct NameCase {
        const wchar_t* name;
        bool running;
    };
    const NameCase cases[] = {
        {L"notepad.exe", true},   {L"explorer.exe", true}, {L"Notepad.exe", true},
        {L"NOTEPAD.EXE", true},   {L"Explorer.EXE", true}, {L"MSPAINT.EXE", false},
        {L"notepad", false},      {L"otepad.exe", false},  {L"notepad.exe ", false},
        {L" notepad.exe", false}, {L"mspaint.exe", false}, {L"", false},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(narrow(c.name));
        EXPECT_EQ(isProcessRunning(c.name), c.running);
        EXPECT_EQ(sim::openProcessHandles(), 0);
    }
}

TEST_F(IsProcessRunningTest, FindsProcessesAtBothEndsOfTheSnapshot) {
    sim::addProcess(L"C:\\Windows\\System32\\first.exe");
    for (int i = 0; i < 50; ++i) {
        sim::addProcess(L"C:\\Windows\\System32\\filler" + std::to_wstring(i) + L".exe");
    }
    sim::addProcess(L"C:\\Windows\\System32\\last.exe");
    EXPECT_TRUE(isProcessRunning(L"first.exe"));
    EXPECT_TRUE(isProcessRunning(L"last.exe"));
    EXPECT_EQ(sim::openProcessHandles(), 0);
}

TEST_F(IsProcessRunningTest, SnapshotThatFails_CountsAsNotRunning) {
    sim::addProcess(L"C:\\Windows\\System32\\notepad.exe");
    sim::failProcessSnapshot(true);
    EXPECT_FALSE(isProcessRunning(L"notepad.exe"));
    EXPECT_EQ(sim::openProcessHandles(), 0);
}

// ---- Lines that fit their controls ------------------------------------------------

namespace {

struct FontCase {
    const char* name;
    int characterWidth;  // of the dialog's font, in pixels
    int linesWidened;
    bool dialogGrows;
};

void PrintTo(const FontCase& row, std::ostream* out) {
    *out << row.name;
}

int widthOf(const RECT& rect) {
    return rect.right - rect.left;
}

// The centre counted twice, so that it stays a whole number.
int doubledCentreOf(const RECT& rect) {
    return rect.left + rect.right;
}

class WelcomeDialogFontTest : public WelcomeDialogTest,
                              public ::testing::WithParamInterface<FontCase> {};

// The template was laid out for narrower fonts than some systems have (the
// stand-in's 6-pixel font cuts four lines, as Wine's fonts do).
TEST_P(WelcomeDialogFontTest, EveryLineFitsItsControl_WidenedAboutItsCentre) {
    const FontCase& row = GetParam();
    sim::setDialogCharacterWidth(row.characterWidth);
    int widened = 0;
    showWelcome([&](HWND dialog) {
        const sim::DialogRecord opened = sim::dialogs().back();
        RECT frame{};
        ASSERT_TRUE(GetWindowRect(dialog, &frame));
        EXPECT_EQ(widthOf(frame) > widthOf(opened.frameAtStart), row.dialogGrows);
        EXPECT_NEAR(doubledCentreOf(frame), doubledCentreOf(opened.frameAtStart), 1)
            << "the dialog grows about its centre";
        EXPECT_EQ(frame.top, opened.frameAtStart.top);
        EXPECT_EQ(frame.bottom, opened.frameAtStart.bottom);
        RECT client{};
        ASSERT_TRUE(GetClientRect(dialog, &client));
        MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&client), 2);

        ASSERT_EQ(opened.controlsAtStart.size(), 6u);
        for (const sim::DialogControl& control : opened.controlsAtStart) {
            SCOPED_TRACE(narrow(control.text));
            RECT now{};
            ASSERT_TRUE(GetWindowRect(control.control, &now));
            EXPECT_NEAR(doubledCentreOf(now), doubledCentreOf(control.rect), 1);
            EXPECT_EQ(now.top, control.rect.top);
            EXPECT_EQ(now.bottom, control.rect.bottom);
            EXPECT_GE(now.left, client.left);
            EXPECT_LE(now.right, client.right);
            const int textWidth = static_cast<int>(control.text.size()) * row.characterWidth;
            if (control.className == L"Static" && textWidth > widthOf(control.rect)) {
                EXPECT_EQ(widthOf(now), textWidth) << "widened to its text";
                ++widened;
            } else {
                EXPECT_EQ(widthOf(now), widthOf(control.rect))
                    << "a control that fits keeps its size";
            }
        }
    });
    EXPECT_EQ(widened, row.linesWidened);
    EXPECT_EQ(sim::openDeviceContexts(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, WelcomeDialogFontTest,
    ::testing::Values(FontCase{"TemplateFits_NothingMoves", 4, 0, false},
                      FontCase{"ThreeLinesCut_RoomInTheDialog", 5, 3, false},
                      FontCase{"FourLinesCut_TheDialogGrows", 6, 4, true},
                      FontCase{"EveryLineCut_TheDialogGrowsMuch", 16, 5, true}),
    [](const ::testing::TestParamInfo<FontCase>& info) { return std::string(info.param.name); });

}  // namespace
