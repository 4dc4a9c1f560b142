// What the loop does when a window comes to the front: which windows it
// refreshes its lists for, which it passes over, the non-demo notice and the
// report of a slow refresh.
#include "base/app_globals.h"
#include "engine/engine_scenario.h"

namespace {

using ForegroundRefreshTest = DemoAppsScenario;

// Coming forward, a window of the last refreshed title rebuilds nothing; its
// Alt+Tab still sees the windows as they are, the new Paint window included.
TEST_F(ForegroundRefreshTest, SameTitle_IsNotRefreshedOnArrival_ButAltTabSeesTheWindowsAsTheyAre) {
    const HWND notes = openNotepad(L"Notes - Notepad");
    const HWND notesCopy = openNotepad(L"Notes - Notepad");
    startWith(notes);
    const HWND newPaint = openPaint(L"Sketch - Paint");  // opened after the refresh
    const int queries = sim::desktopQueries();

    click(notesCopy);
    EXPECT_EQ(sim::desktopQueries(), queries) << "the window list was rebuilt on arrival";
    altTab();
    letSwitchLand();
    EXPECT_EQ(front(), newPaint) << "notepad's rule takes the first Paint window in z-order";
}

TEST_F(ForegroundRefreshTest, SameTitle_StillCountsAsArrivalByMouse) {
    const HWND notes = openNotepad(L"Notes - Notepad");
    const HWND notesCopy = openNotepad(L"Notes - Notepad");  // above notes
    startWith(explorer);
    altTab();  // explorer's rule names notepad first: our switch to the upper Notes window
    letSwitchLand();
    ASSERT_EQ(front(), notesCopy);

    click(notes);  // same title, so no refresh, but not a window the loop brought
    const size_t requests = foregroundRequestsSoFar();
    doubleAltTab();
    letSwitchLand();
    EXPECT_EQ(cuesShownOn(notes), 1) << "the double press should only show the cue";
    EXPECT_EQ(foregroundRequestsSoFar(), requests);
    EXPECT_EQ(front(), notes);
}

// After a switch of ours from notepad to Paint, a window with this title comes
// up, and the user double-presses Alt+Tab.
struct PassedOverTitle {
    const wchar_t* title;
    const wchar_t* imagePath;
    bool breaksTheChain;  // the double press only shows the cue
};

void PrintTo(const PassedOverTitle& row, std::ostream* out) {
    *out << ::testing::PrintToString(std::wstring(row.title));
}

class PassedOverTitleTest : public ForegroundRefreshTest,
                            public ::testing::WithParamInterface<PassedOverTitle> {};

TEST_P(PassedOverTitleTest, IsNotRefreshed_AndBreaksTheChainOnlyWhenNotThePowerLauncher) {
    const PassedOverTitle& row = GetParam();
    const HWND overlay = sim::addAppWindow(row.title, row.imagePath);
    startWith(notepad);
    altTab();
    letSwitchLand();
    ASSERT_EQ(front(), paint);
    const int queries = sim::desktopQueries();

    click(overlay);
    EXPECT_EQ(sim::desktopQueries(), queries) << "the window list was rebuilt";
    EXPECT_TRUE(boxesWithFlags(kNoticeFlags).empty()) << "a refresh would show the notice";

    const size_t requests = foregroundRequestsSoFar();
    doubleAltTab();
    letSwitchLand();
    if (row.breaksTheChain) {
        EXPECT_EQ(cuesShownOn(overlay), 1);
        EXPECT_EQ(foregroundRequestsSoFar(), requests);
    } else {
        // The correction of notepad's choice: the first of its candidates
        // that is neither notepad nor the window in front.
        EXPECT_EQ(cuesShownOn(overlay), 0);
        EXPECT_EQ(front(), paint);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Overlays, PassedOverTitleTest,
    ::testing::Values(PassedOverTitle{L"Task View", L"C:\\Windows\\explorer.exe", true},
                      PassedOverTitle{L"PowerToys.PowerLauncher",
                                      L"C:\\Program Files\\PowerToys\\PowerToys.PowerLauncher.exe",
                                      false}));

// The taskbar and dialog boxes are never switch origins.
class SkippedClassTest : public ForegroundRefreshTest,
                         public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(SkippedClassTest, IsNotRefreshed_AndTheNextCycleComesAtOnce) {
    sim::WindowSpec desc;
    desc.title = L"Setup";
    desc.className = GetParam();
    desc.processId = sim::addProcess(L"C:\\Apps\\installer.exe");  // not a demo program
    const HWND skipped = sim::addWindow(desc);
    startWith(notepad);
    const HWND ours = openCountingWindow();
    PostMessageW(ours, WM_USER, 0, 0);
    const int queries = sim::desktopQueries();
    const int64_t before = sim::now();

    click(skipped);
    EXPECT_EQ(sim::desktopQueries(), queries) << "the window list was rebuilt";
    EXPECT_TRUE(boxesWithFlags(kNoticeFlags).empty()) << "the notice came for a skipped class";
    EXPECT_EQ(sim::now(), before) << "the cycle paused";
    EXPECT_EQ(countedMessages(), 0) << "the cycle pumped";

    cycle();  // nothing new in front: an ordinary cycle
    EXPECT_EQ(countedMessages(), 1);
    EXPECT_EQ(sim::now(), before + 100 * kMs);
}

INSTANTIATE_TEST_SUITE_P(TaskbarAndDialog, SkippedClassTest,
                         ::testing::Values(L"Shell_TrayWnd", L"#32770"));

// ---- The non-demo notice ---------------------------------------------------------

struct NoticeCase {
    const wchar_t* imagePath;
    bool noticeShown;
};

void PrintTo(const NoticeCase& row, std::ostream* out) {
    *out << ::testing::PrintToString(std::wstring(row.imagePath));
}

class NonDemoNoticeTest : public ForegroundRefreshTest,
                          public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(NonDemoNoticeTest, ComesOnlyForOtherPrograms_AndOnlyOnce) {
    const NoticeCase& row = GetParam();
    const HWND window = sim::addAppWindow(L"Some window", row.imagePath);
    const HWND another = sim::addAppWindow(L"Another window", L"C:\\Apps\\calc.exe");
    startWith(notepad);
    EXPECT_TRUE(boxesWithFlags(kNoticeFlags).empty()) << "notepad is a demo program";

    click(window);
    const std::vector<sim::MessageBoxRecord> shown = boxesWithFlags(kNoticeFlags);
    ASSERT_EQ(shown.size(), row.noticeShown ? 1u : 0u);
    if (row.noticeShown) {
        EXPECT_EQ(shown[0].owner, nullptr);
        EXPECT_EQ(shown[0].caption, appTitle);
        EXPECT_EQ(shown[0].text,
                  L"Window switching works using non-demo applications\n but won't have any "
                  L"data to work with.");
    }
    click(another);
    EXPECT_EQ(boxesWithFlags(kNoticeFlags).size(), 1u) << "the notice comes once per run";
}

INSTANTIATE_TEST_SUITE_P(
    Executables, NonDemoNoticeTest,
    ::testing::Values(NoticeCase{L"C:\\Windows\\System32\\notepad.exe", false},
                      NoticeCase{L"C:\\Windows\\explorer.exe", false},
                      NoticeCase{L"C:\\Windows\\System32\\mspaint.exe", false},
                      NoticeCase{L"C:\\Program Files\\Velmora\\VelmoraDemo.exe", false},
                      // Letter case aside, as Windows compares file names.
                      NoticeCase{L"C:\\Windows\\System32\\Notepad.exe", false},
                      NoticeCase{L"C:\\WINDOWS\\EXPLORER.EXE", false},
                      NoticeCase{L"C:\\Apps\\velmorademo.exe", false},
                      NoticeCase{L"C:\\Apps\\MSPAINT\u00C9.exe", true},
                      NoticeCase{L"C:\\Apps\\notepad2.exe", true},
                      NoticeCase{L"C:\\Apps\\word.exe", true}));

// ---- A slow refresh --------------------------------------------------------------

struct SlowRefresh {
    int64_t noticeOpenNs;  // how long the user leaves the notice on screen
    const char* line;
};

void PrintTo(const SlowRefresh& row, std::ostream* out) {
    *out << row.noticeOpenNs << " ns";
}

class SlowRefreshTest : public ForegroundRefreshTest,
                        public ::testing::WithParamInterface<SlowRefresh> {};

TEST_P(SlowRefreshTest, IsReportedFrom501Ms_InWholeMilliseconds) {
    const SlowRefresh& row = GetParam();
    const HWND word = sim::addAppWindow(L"Report - Word", L"C:\\Apps\\word.exe");
    startWith(notepad);
    sim::answerMessageBoxes([&row](const sim::MessageBoxRecord&) {
        sim::advance(row.noticeOpenNs);
        return IDOK;
    });
    output.clear();
    click(word);
    EXPECT_EQ(output.out(), row.line);
    EXPECT_EQ(output.err(), "");
}

INSTANTIATE_TEST_SUITE_P(Durations, SlowRefreshTest,
                         ::testing::Values(SlowRefresh{501'000'000, "doWork took 501 ms\n"},
                                           SlowRefresh{500'999'999, ""},
                                           SlowRefresh{500'900'000, ""},
                                           SlowRefresh{1'234'500'000, "doWork took 1234 ms\n"}));

TEST_F(ForegroundRefreshTest, FastRefreshes_WriteNothing) {
    startWith(notepad);
    output.clear();
    click(paint);
    click(explorer);
    altTab();
    letSwitchLand();
    EXPECT_EQ(output.out(), "");
    EXPECT_EQ(output.err(), "");
}

}  // namespace
