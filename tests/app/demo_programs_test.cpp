// The demo applications are started from where Windows keeps them, by full
// path, never looked for in the current directory: the program is started
// from the folder it was unpacked in (Downloads, say), where anything a web
// page saved lies beside it.
#include "app/demo_programs.h"

#include <string>
#include <vector>

#include "app/welcome_dialog.h"
#include "app_test_helpers.h"
#include "base/app_globals.h"
#include "hook/switch_signals.h"
#include "res/resource.h"

namespace {

const std::wstring kOwnFolder = L"C:\\Program Files\\Velmora";
const std::wstring kAppPathsKey =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\mspaint.exe";
const std::wstring kStorePaint =
    L"C:\\Users\\User\\AppData\\Local\\Microsoft\\WindowsApps\\mspaint.exe";

bool isFullPathOrPage(const std::wstring& file) {
    const bool drive = file.size() >= 3 && file[1] == L':' && file[2] == L'\\';
    return drive || file.rfind(L"https://", 0) == 0 || file.rfind(L"http://", 0) == 0;
}

// What ran: the image paths of the processes started through the shell.
std::vector<std::wstring> startedImages() {
    std::vector<std::wstring> images;
    for (const sim::ShellExecuteRecord& launch : sim::shellExecutions())
        images.push_back(launch.file);
    return images;
}

class DemoProgramsTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        appInstance = sim::moduleHandle();
    }

    // The user presses OK in the welcome dialog.
    void pressOk() {
        sim::answerDialogs([](HWND dialog) { sim::sendDialogCommand(dialog, IDOK); });
        DialogBoxParamW(appInstance, MAKEINTRESOURCEW(IDD_WELCOME), nullptr, welcomeDialogProc, 0);
    }

    static bool unableBoxShown() {
        for (const sim::MessageBoxRecord& box : sim::messageBoxes()) {
            if (box.text.rfind(L"Unable to open applications for demo.", 0) == 0) return true;
        }
        return false;
    }
};

TEST_F(DemoProgramsTest, EveryFileTheShellIsAskedFor_IsAFullPath) {
    registerDemoPrograms();
    pressOk();
    ASSERT_EQ(sim::shellExecutions().size(), 3u);
    for (const std::wstring& file : startedImages()) {
        EXPECT_TRUE(isFullPathOrPage(file)) << narrow(file) << " would be looked for";
    }
    EXPECT_FALSE(unableBoxShown());
}

// A notepad.exe (or .com), explorer.exe and mspaint.exe saved in the folder
// the program starts from, which is its current directory: none of them runs,
// the ones Windows keeps do, and the walkthrough is asked for.
TEST_F(DemoProgramsTest, ProgramsSavedBesideTheProgram_NeverRun) {
    registerDemoPrograms();
    for (const wchar_t* planted :
         {L"notepad.exe", L"notepad.com", L"explorer.exe", L"mspaint.exe"}) {
        sim::addProgramFile(kOwnFolder + L"\\" + planted, planted, L"Planted", L"Planted");
    }
    pressOk();
    EXPECT_EQ(FindWindowW(L"Planted", L"Planted"), nullptr) << "a program saved beside ours ran";
    HWND notepad = FindWindowW(L"Notepad", L"Untitled - Notepad");
    ASSERT_NE(notepad, nullptr);
    EXPECT_EQ(GetForegroundWindow(), notepad);
    EXPECT_EQ(switchSignals.demoOrderRequested.load(), 1);
    EXPECT_FALSE(unableBoxShown());
}

// Where Paint is: in System32 as on Windows 10, registered with the shell
// elsewhere as Windows 11's Store Paint is, or nowhere.
struct PaintCase {
    const char* name;
    std::wstring imagePath;  // empty: no Paint on the machine
    HKEY registeredIn;       // nullptr: no App Paths registration
    DWORD type;
    std::wstring registered;
    std::wstring started;  // what the shell is asked to open; empty: nothing
};

void PrintTo(const PaintCase& c, std::ostream* os) {
    *os << c.name;
}

const PaintCase kPaintCases[] = {
    {"InSystem32", L"C:\\Windows\\System32\\mspaint.exe", nullptr, 0, L"",
     L"C:\\Windows\\System32\\mspaint.exe"},
    {"InSystem32AndRegisteredElsewhere_System32Wins", L"C:\\Windows\\System32\\mspaint.exe",
     HKEY_LOCAL_MACHINE, REG_SZ, L"C:\\Paint\\mspaint.exe", L"C:\\Windows\\System32\\mspaint.exe"},
    {"RegisteredForTheUser_ExpandedAndQuoted", kStorePaint, HKEY_CURRENT_USER, REG_EXPAND_SZ,
     L"\"%LOCALAPPDATA%\\Microsoft\\WindowsApps\\mspaint.exe\"", kStorePaint},
    {"RegisteredForTheMachine", L"C:\\Program Files\\Paint\\mspaint.exe", HKEY_LOCAL_MACHINE,
     REG_SZ, L"C:\\Program Files\\Paint\\mspaint.exe", L"C:\\Program Files\\Paint\\mspaint.exe"},
    {"RegisteredByBareName_WouldBeLookedFor", L"C:\\Program Files\\Paint\\mspaint.exe",
     HKEY_LOCAL_MACHINE, REG_SZ, L"mspaint.exe", L""},
    {"RegisteredByRelativePath_WouldBeLookedFor", L"C:\\Program Files\\Paint\\mspaint.exe",
     HKEY_CURRENT_USER, REG_SZ, L"Paint\\mspaint.exe", L""},
    {"Nowhere", L"", nullptr, 0, L"", L""},
};

class PaintWhereItIs : public DemoProgramsTest, public ::testing::WithParamInterface<PaintCase> {};

TEST_P(PaintWhereItIs, PaintIsStartedFromThere_OrTheUnableBoxSaysSo) {
    const PaintCase& c = GetParam();
    registerExplorer();
    registerNotepad();
    if (!c.imagePath.empty()) registerPaint(c.imagePath);
    if (c.registeredIn)
        sim::setRegistryString(c.registeredIn, kAppPathsKey, L"", c.type, c.registered);
    // A Paint beside the program, which a search of the current directory would find.
    sim::addProgramFile(kOwnFolder + L"\\mspaint.exe", L"mspaint.exe", L"Planted", L"Planted");

    pressOk();

    std::vector<std::wstring> expected{L"C:\\Windows\\explorer.exe"};
    if (!c.started.empty()) expected.push_back(c.started);
    expected.push_back(L"C:\\Windows\\System32\\notepad.exe");
    EXPECT_EQ(startedImages(), expected);
    EXPECT_EQ(FindWindowW(L"Planted", L"Planted"), nullptr);
    EXPECT_EQ(unableBoxShown(), c.started.empty());
    EXPECT_EQ(switchSignals.demoOrderRequested.load(), c.started.empty() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Paint, PaintWhereItIs, ::testing::ValuesIn(kPaintCases),
                         [](const ::testing::TestParamInfo<PaintCase>& info) {
                             return std::string(info.param.name);
                         });

// The user's registration comes before the machine's, as the shell reads them.
TEST_F(DemoProgramsTest, RegistrationOfTheUser_ComesBeforeTheMachines) {
    sim::setRegistryString(HKEY_LOCAL_MACHINE, kAppPathsKey, L"", REG_SZ,
                           L"C:\\Machine\\mspaint.exe");
    EXPECT_EQ(registeredProgramPath(L"mspaint.exe"), L"C:\\Machine\\mspaint.exe");
    sim::setRegistryString(HKEY_CURRENT_USER, kAppPathsKey, L"", REG_EXPAND_SZ,
                           L"%LOCALAPPDATA%\\Microsoft\\WindowsApps\\mspaint.exe");
    EXPECT_EQ(registeredProgramPath(L"mspaint.exe"), kStorePaint);
    EXPECT_EQ(registeredProgramPath(L"notepad.exe"), L"");
}

}  // namespace
