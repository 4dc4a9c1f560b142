#include "windows/switchable_window.h"

#include <ostream>
#include <string>
#include <vector>

#include "support/desktop_test.h"

namespace {

// What else is true of the window besides its title, class and styles.
enum class Twist { None, Owned, Child, ShellWindow, TitleReadFails, ClassReadFails };

struct FilterCase {
    const char* name;
    std::wstring title;
    std::wstring className;
    DWORD exStyle;
    Twist twist;
    int switchable;
};

const std::wstring kPlain = L"SimWindow";
const std::wstring kFrame = L"ApplicationFrameWindow";

std::wstring repeated(wchar_t unit, size_t count) {
    return std::wstring(count, unit);
}

const FilterCase kFilterCases[] = {
    {"PlainAppWindow_IsSwitchable", L"Untitled - Notepad", kPlain, 0, Twist::None, 1},
    {"EmptyTitle_IsRejected", L"", kPlain, 0, Twist::None, 0},
    {"EmptyTitleFrameWindow_IsRejected", L"", kFrame, 0, Twist::None, 0},
    {"ToolWindow_IsRejected", L"Palette", kPlain, WS_EX_TOOLWINDOW, Twist::None, 0},
    {"ToolWindowWithAppWindowBit_IsRejected", L"Palette", kPlain,
     WS_EX_TOOLWINDOW | WS_EX_APPWINDOW, Twist::None, 0},
    {"AppWindowBitAlone_IsSwitchable", L"Editor", kPlain, WS_EX_APPWINDOW, Twist::None, 1},
    {"OwnedWindow_IsRejected", L"Find", kPlain, 0, Twist::Owned, 0},
    {"OwnedWindowWithAppWindowBit_IsRejected", L"Find", kPlain, WS_EX_APPWINDOW, Twist::Owned, 0},
    {"ChildWindow_IsRejected", L"Pane", kPlain, 0, Twist::Child, 0},

    {"CoreWindowClass_IsRejected", L"Start", L"Windows.UI.Core.CoreWindow", 0, Twist::None, 0},
    {"ImeClass_IsRejected", L"Default IME", L"MSCTFIME UI", 0, Twist::None, 0},
    {"TextInputClass_IsRejected", L"Input", L"TextInputWindowClass", 0, Twist::None, 0},
    {"ImeClassInOtherCase_IsSwitchable", L"Default IME", L"msctfime ui", 0, Twist::None, 1},
    {"ImeClassOneUnitLonger_IsSwitchable", L"Default IME", L"MSCTFIME UIX", 0, Twist::None, 1},
    {"ImeClassOneUnitShorter_IsSwitchable", L"Default IME", L"MSCTFIME U", 0, Twist::None, 1},
    {"CoreWindowClassWithTrailingBlank_IsSwitchable", L"Start", L"Windows.UI.Core.CoreWindow ", 0,
     Twist::None, 1},
    {"TextInputClassShorter_IsSwitchable", L"Input", L"TextInputWindowClas", 0, Twist::None, 1},

    {"FrameWindowWithAppTitle_IsSwitchable", L"Calculator", kFrame, 0, Twist::None, 1},
    {"FrameWindowShellExperienceHost_IsRejected", L"Windows Shell Experience Host", kFrame, 0,
     Twist::None, 0},
    {"FrameWindowTextInputApplication_IsRejected", L"Microsoft Text Input Application", kFrame, 0,
     Twist::None, 0},
    {"FrameWindowTitledProgramManager_IsSwitchable", L"Program Manager", kFrame, 0, Twist::None, 1},
    {"FrameWindowThatIsTheShellWindow_IsSwitchable", L"Calculator", kFrame, 0, Twist::ShellWindow,
     1},
    {"FrameWindowWhoseTitleReadFails_IsRejected", L"Calculator", kFrame, 0, Twist::TitleReadFails,
     0},
    {"FrameClassInOtherCase_TakesTheOtherBranch", L"Program Manager", L"applicationframewindow", 0,
     Twist::None, 0},

    {"ProgramManager_IsRejected", L"Program Manager", kPlain, 0, Twist::None, 0},
    {"ProgramManagerInOtherCase_IsSwitchable", L"program manager", kPlain, 0, Twist::None, 1},
    {"TextInputApplication_IsRejected", L"Microsoft Text Input Application", kPlain, 0, Twist::None,
     0},
    {"TextInputApplicationWithTrailingBlank_IsSwitchable", L"Microsoft Text Input Application ",
     kPlain, 0, Twist::None, 1},
    {"ShellWindow_IsRejected_WhateverItsTitle", L"Desktop", kPlain, 0, Twist::ShellWindow, 0},
    {"WindowWhoseTitleReadFails_IsSwitchable", L"Untitled - Notepad", kPlain, 0,
     Twist::TitleReadFails, 1},
    {"WindowWhoseClassReadFails_IsSwitchable", L"Untitled - Notepad", kPlain, 0,
     Twist::ClassReadFails, 1},
    {"WindowWhoseClassReadFails_StillRejectsProgramManager", L"Program Manager", kPlain, 0,
     Twist::ClassReadFails, 0},

    {"TitleOf300Units_IsSwitchable", repeated(L'x', 300), kPlain, 0, Twist::None, 1},
    {"ProgramManagerFollowedBy285Units_IsSwitchable", L"Program Manager" + repeated(L'x', 285),
     kPlain, 0, Twist::None, 1},
    {"FrameWindowWithTitleOf300Units_IsSwitchable", repeated(L'y', 300), kFrame, 0, Twist::None, 1},
    {"ClassNameOf300Units_IsSwitchable", L"Tool", repeated(L'C', 300), 0, Twist::None, 1},
};

// Failures name the case rather than dump its bytes.
void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.name;
}

class SwitchableWindowFilter : public DesktopTest,
                               public ::testing::WithParamInterface<FilterCase> {};

HWND openWindowFor(const FilterCase& c, DWORD style = sim::WindowSpec{}.style) {
    sim::WindowSpec desc;
    desc.title = c.title;
    desc.style = style;
    desc.className = c.className;
    desc.exStyle = c.exStyle;
    if (c.twist == Twist::Owned) desc.owner = sim::addAppWindow(L"Owner", L"C:\\Apps\\owner.exe");
    if (c.twist == Twist::Child) desc.parent = sim::addAppWindow(L"Parent", L"C:\\Apps\\host.exe");
    HWND window = sim::addWindow(desc);
    if (c.twist == Twist::ShellWindow) sim::setShellWindow(window);
    if (c.twist == Twist::TitleReadFails) sim::failTitleReads(window, true);
    if (c.twist == Twist::ClassReadFails) sim::failClassReads(window, true);
    return window;
}

TEST_P(SwitchableWindowFilter, DecidesAsTheUserExpects) {
    HWND window = openWindowFor(GetParam());
    EXPECT_EQ(isSwitchableWindow(window), GetParam().switchable);
}

INSTANTIATE_TEST_SUITE_P(Windows, SwitchableWindowFilter, ::testing::ValuesIn(kFilterCases),
                         [](const ::testing::TestParamInfo<FilterCase>& info) {
                             return std::string(info.param.name);
                         });

using SwitchableWindowTest = DesktopTest;

// Each rejection ends the test: no query is made after the one that rejected.
TEST_F(SwitchableWindowTest, CheapQueriesRejectFirst_InTheirOrder) {
    constexpr DWORD kShown = WS_VISIBLE | WS_OVERLAPPEDWINDOW;
    struct Case {
        const char* what;
        std::wstring title;
        DWORD style;
        DWORD exStyle;
        Twist twist;
        int queries;
    };
    const Case cases[] = {
        {"hidden window, no text read", L"Hidden", WS_OVERLAPPEDWINDOW, 0, Twist::None, 1},
        {"empty title", L"", kShown, 0, Twist::None, 2},
        {"tool window", L"Palette", kShown, WS_EX_TOOLWINDOW, Twist::None, 3},
        {"child window", L"Pane", kShown, 0, Twist::Child, 4},
        {"owned window", L"Find", kShown, 0, Twist::Owned, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND window =
            openWindowFor(FilterCase{c.what, c.title, kPlain, c.exStyle, c.twist, 0}, c.style);
        EXPECT_EQ(isSwitchableWindow(window), 0);
        EXPECT_EQ(sim::queriesMade(window), c.queries);
    }
}

// The number of queries that the user32 tests make of a switchable window
// of this class, before the cloaked state is asked.
int user32QueriesOfASwitchableWindow(const std::wstring& className) {
    sim::setWindowManagerPresent(false);  // the cloaked query is then not answered
    HWND probe = sim::addWindow(sim::WindowSpec{L"Calculator", className});
    const int switchable = isSwitchableWindow(probe);
    const int queries = sim::queriesMade(probe);
    sim::setWindowManagerPresent(true);
    sim::destroyWindow(probe);
    return switchable == 1 ? queries : -1;
}

// A window may be destroyed between any two of the user32 queries: from then
// on the queries fail and the window is rejected, never taken as switchable.
TEST_F(SwitchableWindowTest, WindowDestroyedDuringTheTest_IsRejected) {
    for (const std::wstring& className : {kPlain, kFrame}) {
        SCOPED_TRACE(std::string(className.begin(), className.end()));
        const int queries = user32QueriesOfASwitchableWindow(className);
        ASSERT_GT(queries, 5);
        for (int answered = 0; answered < queries; ++answered) {
            SCOPED_TRACE("destroyed after " + std::to_string(answered) + " answers");
            HWND window = sim::addWindow(sim::WindowSpec{L"Calculator", className});
            sim::vanishAfterQueries(window, answered);
            EXPECT_EQ(isSwitchableWindow(window), 0);
            EXPECT_FALSE(IsWindow(window));
        }
    }
}

// ---- Cloaked windows -------------------------------------------------------------

// What keeps the window off the screen, and whether the window manager runs.
struct CloakCase {
    const char* name;
    std::wstring title;
    std::wstring className;
    bool cloakedByShell;
    bool cloakedByProgram;
    int desktop;
    bool windowManagerPresent;
    int switchable;
};

void PrintTo(const CloakCase& c, std::ostream* os) {
    *os << c.name;
}

const CloakCase kCloakCases[] = {
    {"SuspendedStoreAppFrame_IsRejected", L"Settings", kFrame, true, false, 0, true, 0},
    {"StoreAppFrameShownOnScreen_IsSwitchable", L"Settings", kFrame, false, false, 0, true, 1},
    {"WindowCloakedByItsProgram_IsRejected", L"Untitled - Notepad", kPlain, false, true, 0, true,
     0},
    {"WindowCloakedByShellAndProgram_IsRejected", L"Untitled - Notepad", kPlain, true, true, 0,
     true, 0},
    {"WindowOnAnotherVirtualDesktop_IsRejectedAsCloaked", L"Untitled - Notepad", kPlain, false,
     false, 1, true, 0},
    {"CloakedFrameWithoutWindowManager_StaysSwitchable", L"Settings", kFrame, true, false, 0, false,
     1},
    {"CloakedWindowWithoutWindowManager_StaysSwitchable", L"Untitled - Notepad", kPlain, false,
     true, 0, false, 1},
};

class CloakedWindowFilter : public DesktopTest, public ::testing::WithParamInterface<CloakCase> {};

TEST_P(CloakedWindowFilter, DecidesAsTheUserExpects) {
    const CloakCase& c = GetParam();
    HWND window = sim::addWindow(sim::WindowSpec{c.title, c.className});
    if (c.cloakedByShell) sim::cloakWindow(window, sim::Cloaker::Shell);
    if (c.cloakedByProgram) sim::cloakWindow(window, sim::Cloaker::Program);
    sim::moveToDesktop(window, c.desktop);
    sim::setWindowManagerPresent(c.windowManagerPresent);
    EXPECT_EQ(isSwitchableWindow(window), c.switchable);
}

INSTANTIATE_TEST_SUITE_P(Windows, CloakedWindowFilter, ::testing::ValuesIn(kCloakCases),
                         [](const ::testing::TestParamInfo<CloakCase>& info) {
                             return std::string(info.param.name);
                         });

// The window manager's module is found in System32 and nowhere else; where
// it or its function is missing the query fails as it would without the
// window manager, and a dwmapi.dll saved beside the program is never loaded.
struct WindowManagerModuleCase {
    const char* name;
    bool inSystemFolder;
    bool exportsTheQuery;
};

void PrintTo(const WindowManagerModuleCase& c, std::ostream* os) {
    *os << c.name;
}

const WindowManagerModuleCase kModuleCases[] = {
    {"InSystem32", true, true},
    {"MissingFromSystem32", false, true},
    {"WithoutTheQuery", true, false},
};

class WindowManagerModule : public DesktopTest,
                            public ::testing::WithParamInterface<WindowManagerModuleCase> {};

TEST_P(WindowManagerModule, CloakedWindowIsLeftOutOnlyWhenTheSystemsModuleSaysSo) {
    const WindowManagerModuleCase& c = GetParam();
    const std::wstring besideTheProgram = L"C:\\Program Files\\Velmora\\dwmapi.dll";
    sim::addFile(besideTheProgram);
    if (!c.inSystemFolder) sim::removeFile(L"C:\\Windows\\System32\\dwmapi.dll");
    if (!c.exportsTheQuery) sim::removeExport(L"dwmapi.dll", "DwmGetWindowAttribute");
    HWND cloaked = sim::addWindow(sim::WindowSpec{L"Settings", kFrame});
    sim::cloakWindow(cloaked, sim::Cloaker::Shell);
    HWND shown = sim::addWindow(sim::WindowSpec{L"Untitled - Notepad", kPlain});

    const bool answered = c.inSystemFolder && c.exportsTheQuery;
    EXPECT_EQ(isSwitchableWindow(cloaked), answered ? 0 : 1);
    EXPECT_EQ(isSwitchableWindow(shown), 1);
    for (const std::wstring& loaded : sim::loadedLibraries()) {
        EXPECT_NE(loaded, besideTheProgram) << "the dwmapi.dll beside the program was loaded";
    }
    const std::vector<std::wstring> fromSystemFolder{L"C:\\Windows\\System32\\dwmapi.dll"};
    EXPECT_EQ(sim::loadedLibraries(),
              c.inSystemFolder ? fromSystemFolder : std::vector<std::wstring>{});
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowManagerModule, ::testing::ValuesIn(kModuleCases),
                         [](const ::testing::TestParamInfo<WindowManagerModuleCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SwitchableWindowTest, WindowUncloaked_IsSwitchableAgain) {
    HWND settings = sim::addWindow(sim::WindowSpec{L"Settings", kFrame});
    sim::cloakWindow(settings, sim::Cloaker::Shell);
    ASSERT_EQ(isSwitchableWindow(settings), 0);
    sim::uncloakWindow(settings, sim::Cloaker::Shell);
    EXPECT_EQ(isSwitchableWindow(settings), 1);
}

// A window that user32 already rejects costs no query of the window manager:
// a cloaked "Program Manager" is asked exactly as many questions as one that
// is not cloaked.
TEST_F(SwitchableWindowTest, WindowRejectedByUser32_IsNeverAskedWhetherItIsCloaked) {
    HWND plain = sim::addWindow(sim::WindowSpec{L"Program Manager", kPlain});
    HWND cloaked = sim::addWindow(sim::WindowSpec{L"Program Manager", kPlain});
    sim::cloakWindow(cloaked, sim::Cloaker::Shell);
    ASSERT_EQ(isSwitchableWindow(plain), 0);
    ASSERT_EQ(isSwitchableWindow(cloaked), 0);
    EXPECT_EQ(sim::queriesMade(cloaked), sim::queriesMade(plain));
}

// The cloaked state is the last question, and a question about a window that
// has just gone fails: the window counts as not cloaked. What the catalogue
// asks next about it then fails in turn, as for any window that goes right
// after the test.
TEST_F(SwitchableWindowTest, CloakedWindowGoneJustBeforeTheCloakedQuery_CountsAsNotCloaked) {
    for (const std::wstring& className : {kPlain, kFrame}) {
        SCOPED_TRACE(std::string(className.begin(), className.end()));
        const int queries = user32QueriesOfASwitchableWindow(className);
        HWND window = sim::addWindow(sim::WindowSpec{L"Calculator", className});
        sim::cloakWindow(window, sim::Cloaker::Shell);
        sim::vanishAfterQueries(window, queries);
        EXPECT_EQ(isSwitchableWindow(window), 1);
        EXPECT_EQ(sim::queriesMade(window), queries + 1) << "one more query, the cloaked one";
        EXPECT_FALSE(IsWindow(window)) << "the cloaked query was not the last one";
    }
}

TEST_F(SwitchableWindowTest, HandleOfAWindowAlreadyDestroyed_IsRejected) {
    HWND window = sim::addAppWindow(L"Closed", L"C:\\Apps\\closed.exe");
    sim::destroyWindow(window);
    EXPECT_EQ(isSwitchableWindow(window), 0);
    EXPECT_EQ(isSwitchableWindow(nullptr), 0);
}

}  // namespace
