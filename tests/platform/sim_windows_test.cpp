// The simulated desktop's windows as the product sees them through the
// stand-in: text reads and their cuts, faults, vanishing windows, ancestry.
#include "platform/win32.h"
#include "support/desktop_test.h"

#include <string>
#include <vector>

namespace {

class SimWindowsTest : public DesktopTest {};

HWND windowTitled(const std::wstring& title) {
    sim::WindowSpec desc;
    desc.title = title;
    return sim::addWindow(desc);
}

TEST_F(SimWindowsTest, TitleReads_AreCutToTheBuffer_AndNarrowReadsUseCodePage1252) {
    struct Case {
        std::wstring title;
        int capacity;
        std::wstring wide;
        std::string narrow;
    };
    const std::vector<Case> cases = {
        {L"Notepad", 256, L"Notepad", "Notepad"},
        {L"Notepad", 4, L"Not", "Not"},
        {L"Notepad", 1, L"", ""},
        {L"Notepad", 8, L"Notepad", "Notepad"},
        {L"Caf\u00e9 \u2014 Menu", 256, L"Caf\u00e9 \u2014 Menu", "Caf\xe9 \x97 Menu"},
        {L"\u20ac \u4e2d \xD800", 256, L"\u20ac \u4e2d \xD800", "\x80 ? ?"},
        {L"", 16, L"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.narrow) + " / capacity " + std::to_string(c.capacity));
        HWND window = windowTitled(c.title);
        std::vector<wchar_t> wide(c.capacity, L'x');
        std::vector<char> narrow(c.capacity, 'x');
        EXPECT_EQ(GetWindowTextW(window, wide.data(), c.capacity), static_cast<int>(c.wide.size()));
        EXPECT_EQ(std::wstring(wide.data()), c.wide);
        EXPECT_EQ(GetWindowTextA(window, narrow.data(), c.capacity),
                  static_cast<int>(c.narrow.size()));
        EXPECT_EQ(std::string(narrow.data()), c.narrow);
        EXPECT_EQ(GetWindowTextLengthW(window), static_cast<int>(c.title.size()));
    }
}

// A narrow read answers through the ANSI code page: each UTF-16 unit its
// byte there, else the byte of its best fit (a letter without its mark), or
// '?'. A wide read answers the title as it is held: in UTF-16,
// a character beyond the basic plane as its two units.
struct CodePageCase {
    const char* name;
    unsigned codePage;
    std::wstring title;
    std::string narrow;
};

void PrintTo(const CodePageCase& row, std::ostream* out) {
    *out << row.name;
}

class CodePageTest : public DesktopTest, public ::testing::WithParamInterface<CodePageCase> {};

TEST_P(CodePageTest, NarrowTitleRead_AnswersThroughTheAnsiCodePage_WideReadWhole) {
    const CodePageCase& row = GetParam();
    ASSERT_TRUE(sim::setAnsiCodePage(row.codePage));
    HWND window = windowTitled(row.title);
    char narrow[64];
    EXPECT_EQ(GetWindowTextA(window, narrow, 64), static_cast<int>(row.narrow.size()));
    EXPECT_EQ(std::string(narrow), row.narrow);
    wchar_t wide[64];
    const int units = GetWindowTextW(window, wide, 64);
    EXPECT_EQ(units, GetWindowTextLengthW(window));
    EXPECT_EQ(units, static_cast<int>(row.narrow.size())) << "one byte for each unit";
}

INSTANTIATE_TEST_SUITE_P(
    Titles, CodePageTest,
    ::testing::Values(
        CodePageCase{"Western_latin1_and_its_own", 1252, L"Caf\u00e9 \u2014 \u20ac",
                     "Caf\xe9 \x97 \x80"},
        CodePageCase{"Western_bytes_without_a_character_keep_their_unit", 1252,
                     L"\u0081\u008d\u0080", "\x81\x8d?"},
        CodePageCase{"Western_latin_letters_with_marks_it_lacks_fit_the_bare_letter", 1252,
                     L"Progma\u0144 \u0101\u010D\u0148", "Progman acn"},
        CodePageCase{"Western_fullwidth_forms_fit_ascii", 1252, L"\uFF30\uFF52\uFF4F\uFF47\uFF01",
                     "Prog!"},
        CodePageCase{"Western_cyrillic", 1252, L"\u0411\u044e\u0434 - Doc", "??? - Doc"},
        CodePageCase{"Western_cjk", 1252, L"\u5831\u544a - Doc", "?? - Doc"},
        CodePageCase{"Western_emoji_is_two_units", 1252, L"a\U0001F600b", "a??b"},
        CodePageCase{"Western_lone_surrogate", 1252,
                     L"a\xDC00"
                     L"b",
                     "a?b"},
        CodePageCase{"Cyrillic_cyrillic", 1251, L"\u0411\u044e\u0434 \u0401", "\xc1\xfe\xe4 \xa8"},
        CodePageCase{"Cyrillic_its_own_punctuation", 1251, L"\u2014 \u20ac \u2116",
                     "\x97 \x88 \xb9"},
        CodePageCase{"Cyrillic_latin1_it_lacks", 1251, L"Caf\u00e9 \u00a9", "Caf? \xa9"},
        CodePageCase{"Cyrillic_cjk", 1251, L"\u5831 - Doc", "? - Doc"}),
    [](const ::testing::TestParamInfo<CodePageCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(SimWindowsTest, AnsiCodePage_IsWesternAfterReset_AndUnknownPagesAreRefused) {
    EXPECT_EQ(sim::ansiCodePage(), 1252u);
    EXPECT_FALSE(sim::setAnsiCodePage(932)) << "no table for Japanese";
    EXPECT_EQ(sim::ansiCodePage(), 1252u);
    ASSERT_TRUE(sim::setAnsiCodePage(1251));
    char narrow[8];
    ASSERT_EQ(GetWindowTextA(windowTitled(L"\u0416"), narrow, 8), 1);
    EXPECT_EQ(narrow[0], '\xc6');
    sim::reset();
    EXPECT_EQ(sim::ansiCodePage(), 1252u);
    ASSERT_EQ(GetWindowTextA(windowTitled(L"\u0416"), narrow, 8), 1);
    EXPECT_EQ(narrow[0], '?');
}

TEST_F(SimWindowsTest, ClassReads_AreCutLikeTitles) {
    sim::WindowSpec desc;
    desc.className = L"CabinetWClass";
    HWND window = sim::addWindow(desc);
    wchar_t wide[7];
    char narrow[7];
    EXPECT_EQ(GetClassNameW(window, wide, 7), 6);
    EXPECT_EQ(std::wstring(wide), L"Cabine");
    EXPECT_EQ(GetClassNameA(window, narrow, 7), 6);
    EXPECT_EQ(std::string(narrow), "Cabine");
}

// A class of the program's own making may hold any character; read narrow,
// it goes through the code page as titles do, best fits included.
TEST_F(SimWindowsTest, NarrowClassRead_GoesThroughTheCodePage_WideReadGivesTheClass) {
    sim::WindowSpec desc;
    desc.className = L"Progma\u0144";
    HWND window = sim::addWindow(desc);
    wchar_t wide[16];
    char narrow[16];
    EXPECT_EQ(GetClassNameW(window, wide, 16), 7);
    EXPECT_EQ(std::wstring(wide), L"Progma\u0144");
    EXPECT_EQ(GetClassNameA(window, narrow, 16), 7);
    EXPECT_EQ(std::string(narrow), "Progman");
}

TEST_F(SimWindowsTest, FailingTitleRead_GivesEmptyText_ButTheTrueLength) {
    HWND window = windowTitled(L"Secret");
    sim::failTitleReads(window, true);
    wchar_t wide[32] = L"stale";
    char narrow[32] = "stale";
    EXPECT_EQ(GetWindowTextW(window, wide, 32), 0);
    EXPECT_EQ(wide[0], L'\0');
    EXPECT_EQ(GetWindowTextA(window, narrow, 32), 0);
    EXPECT_EQ(narrow[0], '\0');
    EXPECT_EQ(GetWindowTextLengthW(window), 6);

    sim::failClassReads(window, true);
    EXPECT_EQ(GetClassNameW(window, wide, 32), 0);
    EXPECT_EQ(GetClassNameA(window, narrow, 32), 0);
}

TEST_F(SimWindowsTest, VanishingWindow_AnswersItsQueries_ThenIsGone) {
    HWND window = windowTitled(L"Short-lived");
    sim::vanishAfterQueries(window, 2);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(IsWindowVisible(window));
    char title[32] = "stale";
    EXPECT_EQ(GetWindowTextA(window, title, 32), 0);
    EXPECT_EQ(title[0], '\0');
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(sim::queriesMade(window), 4);
    EXPECT_TRUE(sim::zOrder().empty());
}

TEST_F(SimWindowsTest, DeadWindow_FailsEveryQuery) {
    HWND window = windowTitled(L"Gone");
    sim::destroyWindow(window);
    DWORD processId = 77;
    WINDOWPLACEMENT placement{};
    SetLastError(0);
    EXPECT_EQ(GetWindowLongW(window, GWL_STYLE), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(GetWindowThreadProcessId(window, &processId), 0u);
    EXPECT_EQ(GetAncestor(window, GA_ROOTOWNER), nullptr);
    EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
    EXPECT_FALSE(GetWindowPlacement(window, &placement));
    EXPECT_EQ(GetWindowTextLengthW(window), 0);
}

TEST_F(SimWindowsTest, Handles_AreNeverReused_AcrossResets) {
    HWND first = windowTitled(L"One");
    sim::destroyWindow(first);
    HWND second = windowTitled(L"Two");
    sim::reset();
    HWND third = windowTitled(L"Three");
    EXPECT_NE(first, second);
    EXPECT_NE(first, third);
    EXPECT_NE(second, third);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_FALSE(IsWindow(second));
}

BOOL CALLBACK collect(HWND window, LPARAM parameter) {
    auto* seen = reinterpret_cast<std::vector<HWND>*>(parameter);
    seen->push_back(window);
    return seen->size() < 3 ? TRUE : FALSE;
}

TEST_F(SimWindowsTest, EnumWindows_OffersTopLevelWindowsTopFirst_AndStopsWhenAsked) {
    HWND bottom = windowTitled(L"Bottom");
    sim::WindowSpec childSpec;
    childSpec.parent = bottom;
    sim::addWindow(childSpec);
    HWND middle = windowTitled(L"Middle");
    HWND top = windowTitled(L"Top");
    HWND hidden = windowTitled(L"Hidden");
    sim::setStyle(hidden, 0);

    std::vector<HWND> seen;
    EXPECT_EQ(sim::enumerations(), 0);
    EXPECT_FALSE(EnumWindows(collect, reinterpret_cast<LPARAM>(&seen)));
    EXPECT_EQ(seen, (std::vector<HWND>{hidden, top, middle}));
    EXPECT_EQ(sim::zOrder(), (std::vector<HWND>{hidden, top, middle, bottom}));
    EXPECT_EQ(sim::enumerations(), 1) << "every call is counted";
}

BOOL CALLBACK destroyNextAndRead(HWND window, LPARAM parameter) {
    auto* log = reinterpret_cast<std::vector<std::pair<HWND, BOOL>>*>(parameter);
    if (log->empty()) sim::destroyWindow(sim::zOrder().at(1));
    log->push_back({window, IsWindow(window)});
    return TRUE;
}

TEST_F(SimWindowsTest, EnumWindows_StillOffersAWindowDestroyedMeanwhile) {
    HWND bottom = windowTitled(L"Bottom");
    HWND top = windowTitled(L"Top");
    std::vector<std::pair<HWND, BOOL>> log;
    EXPECT_TRUE(EnumWindows(destroyNextAndRead, reinterpret_cast<LPARAM>(&log)));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], std::make_pair(top, TRUE));
    EXPECT_EQ(log[1], std::make_pair(bottom, FALSE));
}

// GA_ROOTOWNER walks the chain of GetParent: the parents of children and
// the owners of popups; an owned window without WS_POPUP is its own root owner.
TEST_F(SimWindowsTest, GetAncestor_WalksParentsThenOwnersOfPopups) {
    HWND owner = windowTitled(L"Owner");
    sim::WindowSpec ownedSpec;
    ownedSpec.title = L"Owned";
    ownedSpec.owner = owner;
    ownedSpec.style = WS_VISIBLE | WS_POPUP | WS_CAPTION;
    HWND owned = sim::addWindow(ownedSpec);
    ownedSpec.style = WS_VISIBLE | WS_OVERLAPPEDWINDOW;
    HWND ownedOverlapped = sim::addWindow(ownedSpec);
    EXPECT_EQ(GetAncestor(ownedOverlapped, GA_ROOTOWNER), ownedOverlapped);
    EXPECT_EQ(GetWindow(ownedOverlapped, GW_OWNER), owner);
    sim::WindowSpec childSpec;
    childSpec.parent = owned;
    HWND child = sim::addWindow(childSpec);

    EXPECT_EQ(GetAncestor(child, GA_PARENT), owned);
    EXPECT_EQ(GetAncestor(child, GA_ROOT), owned);
    EXPECT_EQ(GetAncestor(child, GA_ROOTOWNER), owner);
    EXPECT_EQ(GetAncestor(owned, GA_ROOT), owned);
    EXPECT_EQ(GetAncestor(owned, GA_PARENT), GetDesktopWindow());
    EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
    EXPECT_EQ(GetWindow(owner, GW_OWNER), nullptr);
}

TEST_F(SimWindowsTest, DestroyingAnOwner_TakesItsOwnedWindowsAlong) {
    HWND owner = windowTitled(L"Owner");
    sim::WindowSpec ownedSpec;
    ownedSpec.owner = owner;
    HWND owned = sim::addWindow(ownedSpec);
    sim::destroyWindow(owner);
    EXPECT_FALSE(IsWindow(owned));
}

TEST_F(SimWindowsTest, DesktopAndShellWindows) {
    HWND desktop = GetDesktopWindow();
    wchar_t name[16];
    ASSERT_NE(desktop, nullptr);
    EXPECT_EQ(GetClassNameW(desktop, name, 16), 6);
    EXPECT_EQ(std::wstring(name), L"#32769");
    EXPECT_TRUE(sim::zOrder().empty());
    EXPECT_EQ(GetShellWindow(), nullptr);

    HWND shell = windowTitled(L"Program Manager");
    sim::setShellWindow(shell);
    EXPECT_EQ(GetShellWindow(), shell);
}

TEST_F(SimWindowsTest, WindowsOfOneProgram_ShareItsSimulatedThread) {
    DWORD process = sim::addProcess(L"C:\\Windows\\notepad.exe");
    sim::WindowSpec desc;
    desc.processId = process;
    HWND first = sim::addWindow(desc);
    HWND second = sim::addWindow(desc);
    HWND other = windowTitled(L"Other");
    DWORD firstProcess = 0;
    DWORD otherProcess = 0;
    DWORD firstThread = GetWindowThreadProcessId(first, &firstProcess);
    EXPECT_EQ(firstProcess, process);
    EXPECT_EQ(GetWindowThreadProcessId(second, nullptr), firstThread);
    EXPECT_NE(GetWindowThreadProcessId(other, &otherProcess), firstThread);
    EXPECT_NE(otherProcess, process);
    EXPECT_NE(firstThread, GetCurrentThreadId());
}

TEST_F(SimWindowsTest, FindWindow_TakesTheTopmostMatch_InAnyCase) {
    sim::WindowSpec desc;
    desc.title = L"Untitled - Notepad";
    desc.className = L"Notepad";
    sim::addWindow(desc);
    HWND upper = sim::addWindow(desc);
    desc.className = L"Other";
    sim::addWindow(desc);
    EXPECT_EQ(FindWindowW(L"Notepad", L"Untitled - Notepad"), upper);
    EXPECT_EQ(FindWindowW(L"notepad", L"untitled - notepad"), upper);
    EXPECT_EQ(FindWindowW(L"Notepad", L"Untitled"), nullptr);
}

TEST_F(SimWindowsTest, Style_ShowsVisibilityAndMinimisation) {
    sim::WindowSpec desc;
    desc.exStyle = WS_EX_TOOLWINDOW;
    desc.minimised = true;
    HWND window = sim::addWindow(desc);
    EXPECT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(GetWindowLongW(window, GWL_EXSTYLE), WS_EX_TOOLWINDOW);
    EXPECT_TRUE(IsIconic(window));
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    ASSERT_TRUE(GetWindowPlacement(window, &placement));
    EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
    sim::setMinimised(window, false);
    ASSERT_TRUE(GetWindowPlacement(window, &placement));
    EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
}

}  // namespace
