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

// What ran: the image paths of the processes started through the shell,
// from the launch with that index on.
std::vector<std::wstring> startedImages(size_t fromLaunch = 0) {
    std::vector<std::wstring> images;
    const std::vector<sim::ShellExecuteRecord> launches = sim::shellExecutions();
    for (size_t i = fromLaunch; i < launches.size(); ++i) images.push_back(launches[i].file);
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

// The shell, asked for a program by its bare name, starts the copy saved
// beside ours: the copy that the product must never ask for. That copy's
// process is ended again.
void expectBareNameStartsThePlantedCopy(const std::wstring& bareName) {
    SCOPED_TRACE(narrow(bareName));
    const INT_PTR result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", bareName.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    EXPECT_GT(result, 32) << "the shell found nothing by the bare name";
    const HWND planted = FindWindowW(L"Planted", L"Planted");
    ASSERT_NE(planted, nullptr) << "the bare name did not find the copy beside the program";
    DWORD processId = 0;
    GetWindowThreadProcessId(planted, &processId);
    sim::endProcess(processId);
}

// A notepad.exe (or .com), explorer.exe and mspaint.exe saved in the folder
// the program starts from, which is its current directory: the shell would
// find each by its bare name, yet none of them runs, the ones Windows keeps
// do, and the walkthrough is asked for.
TEST_F(DemoProgramsTest, ProgramsSavedBesideTheProgram_NeverRun) {
    registerDemoPrograms();
    const wchar_t* const plantedNames[] = {L"notepad.exe", L"notepad.com", L"explorer.exe",
                                           L"mspaint.exe"};
    for (const wchar_t* planted : plantedNames) {
        sim::addProgramFile(kOwnFolder + L"\\" + planted, planted, L"Planted", L"Planted");
    }
    for (const wchar_t* bareName : {L"notepad", L"notepad.exe", L"explorer.exe", L"mspaint.exe"}) {
        expectBareNameStartsThePlantedCopy(bareName);
    }
    const size_t launchesOfTheTest = sim::shellExecutions().size();

    pressOk();

    ASSERT_EQ(startedImages(launchesOfTheTest).size(), 3u);
    for (const std::wstring& file : startedImages(launchesOfTheTest)) {
        EXPECT_TRUE(isFullPathOrPage(file)) << narrow(file) << " would be looked for";
        EXPECT_NE(file.rfind(kOwnFolder, 0), 0u) << narrow(file) << " lies beside the program";
    }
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
