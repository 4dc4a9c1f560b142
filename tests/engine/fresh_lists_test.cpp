// An Alt+Tab works on the windows as they are when it is pressed: a window
// that opened behind the one in front, closed or took another title since
// the window in front came forward is seen by that very press and by the
// double presses that correct it.
#include <algorithm>
#include <string>

#include "engine/engine_scenario.h"

namespace {

const std::wstring kCalcPath = L"C:\\Windows\\System32\\calc.exe";
const std::wstring kWordPath = L"C:\\Apps\\word.exe";

// Read from the desktop itself: asking the window would count as a query.
bool stillOpen(HWND window) {
    const std::vector<HWND> open = sim::zOrder();
    return window != nullptr && std::find(open.begin(), open.end(), window) != open.end();
}

bool foregroundAskedFor(HWND window) {
    const std::vector<sim::ForegroundRequest> requests = sim::foregroundRequests();
    return std::any_of(
        requests.begin(), requests.end(),
        [&](const sim::ForegroundRequest& request) { return request.window == window; });
}

using FreshListsScenario = EngineScenario;

// ---- A window opened behind -------------------------------------------------------

// Notepad in front with File Explorer and Calculator: its candidates are File
// Explorer by its rule (it has no Paint window yet), then Calculator.
class OpenedBehindScenario : public FreshListsScenario {
protected:
    void SetUp() override {
        FreshListsScenario::SetUp();
        explorer = openExplorer();
        calc = sim::addAppWindow(L"Calculator", kCalcPath);
        notepad = openNotepad();
    }
    HWND explorer = nullptr;
    HWND calc = nullptr;
    HWND notepad = nullptr;
};

struct OpenedBehind {
    const char* name;
    const wchar_t* title;
    const std::wstring* imagePath;
    bool duringTheChain;  // opened after the single press, before its corrections
    int corrections;      // double presses after the single press that reach it
};

void PrintTo(const OpenedBehind& row, std::ostream* out) {
    *out << row.name;
}

class OpenedBehindTest : public OpenedBehindScenario,
                         public ::testing::WithParamInterface<OpenedBehind> {};

TEST_P(OpenedBehindTest, IsReachedByOnePressOrItsCorrections) {
    const OpenedBehind& row = GetParam();
    startWith(notepad);
    HWND opened = nullptr;
    if (!row.duringTheChain) opened = openBehind(row.title, *row.imagePath);
    HWND landed = press();
    if (row.duringTheChain) opened = openBehind(row.title, *row.imagePath);

    int corrections = 0;
    for (; landed != opened && corrections < 6; ++corrections) landed = doublePress();
    EXPECT_EQ(landed, opened) << "the window opened behind was never brought forward";
    EXPECT_EQ(corrections, row.corrections);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, OpenedBehindTest,
    ::testing::Values(
        // Notepad's rule names Paint first: the single press goes straight to it.
        OpenedBehind{"PaintBeforeThePress", L"Sketch - Paint", &kPaintPath, false, 0},
        // No rule names Word: it follows File Explorer and Calculator.
        OpenedBehind{"WordBeforeThePress", L"Report - Word", &kWordPath, false, 2},
        // The corrections keep stepping through the windows they were
        // walking; a window new to them comes after those.
        OpenedBehind{"PaintDuringTheChain", L"Sketch - Paint", &kPaintPath, true, 2},
        OpenedBehind{"WordDuringTheChain", L"Report - Word", &kWordPath, true, 2}),
    [](const ::testing::TestParamInfo<OpenedBehind>& info) { return info.param.name; });

// Windows that open while the corrections run do not reorder them: each
// double press still goes to the next window, not back to one already passed.
TEST_F(OpenedBehindScenario, CorrectionsGoOnInTheirOrder_WhileWindowsOpenBehind) {
    const HWND word = sim::addAppWindow(L"Report - Word", kWordPath);
    startWith(notepad);
    ASSERT_EQ(press(), explorer);
    EXPECT_EQ(doublePress(), word);
    const HWND sketch = openBehind(L"Sketch - Paint", kPaintPath);
    EXPECT_EQ(doublePress(), calc);
    EXPECT_EQ(doublePress(), sketch);
    EXPECT_EQ(doublePress(), explorer) << "after the last window the corrections wrap around";
}

// ---- A window closed since the refresh ----------------------------------------------

// Notepad and Paint were listed when notepad came forward; Paint closes and
// Calculator opens behind. The press goes between the two windows there are.
TEST_F(FreshListsScenario, TwoWindows_OneClosedAndOneOpenedBehind_ThePressGoesToTheOpenOne) {
    const HWND paint = openPaint();
    const HWND notepad = openNotepad();
    startWith(notepad);
    sim::destroyWindow(paint);
    const HWND calc = openBehind(L"Calculator", kCalcPath);

    EXPECT_EQ(press(), calc);
    EXPECT_EQ(loop.lastActivated, calc) << "the loop took a closed window for its last switch";
    EXPECT_FALSE(foregroundAskedFor(paint));
}

// When Paint, notepad's first candidate, closes on the way of one press or
// of a double press: the next window comes forward, never the closed one.
enum class Closes { BeforeThePress, BeforeTheRefreshOfThePress, AfterTheRefreshOfThePress };

struct ClosingCase {
    const char* name;
    Closes when;
    int presses;
};

void PrintTo(const ClosingCase& row, std::ostream* out) {
    *out << row.name;
}

class ClosedCandidateTest : public FreshListsScenario,
                            public ::testing::WithParamInterface<ClosingCase> {
protected:
    void SetUp() override {
        FreshListsScenario::SetUp();
        word = sim::addAppWindow(L"Report - Word", kWordPath);
        calc = sim::addAppWindow(L"Calculator", kCalcPath);
        explorer = openExplorer();
        paint = openPaint();
        notepad = openNotepad();
    }
    HWND word = nullptr;
    HWND calc = nullptr;
    HWND explorer = nullptr;
    HWND paint = nullptr;
    HWND notepad = nullptr;
};

// Notepad's candidates: Paint and File Explorer by its rule, then Calculator
// and Word. One press goes to Paint, or after Paint closed to File Explorer;
// after a single press to Paint, a double press goes to File Explorer, or
// after it closed to Calculator.
TEST_P(ClosedCandidateTest, IsNeverBroughtForward_TheNextWindowIs) {
    const ClosingCase& row = GetParam();
    startWith(notepad);
    HWND closing = paint;
    HWND expected = explorer;
    if (row.presses == 2) {
        ASSERT_EQ(press(), paint);
        closing = explorer;
        expected = calc;
    }
    if (row.when == Closes::BeforeThePress) sim::destroyWindow(closing);
    row.presses == 2 ? doubleAltTab() : altTab();
    if (row.when == Closes::BeforeTheRefreshOfThePress) sim::destroyWindow(closing);
    cycle();  // the lists of the press are made while it waits for its deadline
    if (row.when == Closes::AfterTheRefreshOfThePress) sim::destroyWindow(closing);
    letSwitchLand();

    EXPECT_EQ(front(), expected);
    EXPECT_FALSE(foregroundAskedFor(closing));
    EXPECT_TRUE(sim::hungWaits().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Moments, ClosedCandidateTest,
    ::testing::Values(
        ClosingCase{"BeforeThePress", Closes::BeforeThePress, 1},
        ClosingCase{"BeforeTheRefreshOfThePress", Closes::BeforeTheRefreshOfThePress, 1},
        ClosingCase{"AfterTheRefreshOfThePress", Closes::AfterTheRefreshOfThePress, 1},
        ClosingCase{"BeforeTheDoublePress", Closes::BeforeThePress, 2},
        ClosingCase{"BeforeTheRefreshOfTheDoublePress", Closes::BeforeTheRefreshOfThePress, 2},
        ClosingCase{"AfterTheRefreshOfTheDoublePress", Closes::AfterTheRefreshOfThePress, 2}),
    [](const ::testing::TestParamInfo<ClosingCase>& info) { return info.param.name; });

// Paint, the first candidate, closes at any query from the press on: before
// the lists of the press are made, in the middle of making them, or between
// them and the switch.
class VanishingAfterThePressTest : public FreshListsScenario,
                                   public ::testing::WithParamInterface<int> {};

TEST_P(VanishingAfterThePressTest, TheSwitchLandsOnAWindowThatIsOpen_AndTheLoopNeverWaits) {
    const HWND explorer = openExplorer();
    const HWND calc = sim::addAppWindow(L"Calculator", kCalcPath);
    const HWND paint = openPaint();
    const HWND notepad = openNotepad();
    startWith(notepad);

    altTab();
    sim::vanishAfterQueries(paint, GetParam());
    letSwitchLand();
    EXPECT_TRUE(sim::hungWaits().empty());
    const HWND landed = front();
    if (stillOpen(paint)) {
        EXPECT_EQ(landed, paint);
    } else if (landed != nullptr) {
        EXPECT_TRUE(landed == explorer || landed == notepad) << "landed on " << landed;
    }

    click(calc);
    EXPECT_NE(press(), calc) << "switching stopped after the window vanished";
    EXPECT_TRUE(stillOpen(front()));
}

INSTANTIATE_TEST_SUITE_P(AtEveryQuery, VanishingAfterThePressTest, ::testing::Range(0, 40));

// ---- A window that took another title -------------------------------------------------

// The draft window has learned File Explorer: its title's record. Then the
// notes window takes the draft's title, before its press or between its
// press and the double press. Taken before the press, the double press finds
// the draft's record by that title and moves it on, where the old title
// would start a record of its own at File Explorer. Taken after it, the
// chain goes on under the title it started with: a record of its own.
class RetitledTest : public FreshListsScenario, public ::testing::WithParamInterface<bool> {};

TEST_P(RetitledTest, DoublePress_WorksUnderTheTitleTheChainStartedWith) {
    const bool duringTheChain = GetParam();
    const HWND calc = sim::addAppWindow(L"Calculator", kCalcPath);
    const HWND explorer = openExplorer();
    const HWND paint = openPaint();
    const HWND draft = openNotepad(L"Draft - Notepad");
    const HWND notes = openNotepad(L"Notes - Notepad");
    startWith(draft);
    ASSERT_EQ(press(), paint);
    ASSERT_EQ(doublePress(), explorer);
    ASSERT_EQ(loop.transitions.size(), 1u);
    click(notes);  // its candidates: Paint, File Explorer, then the draft, Calculator

    if (!duringTheChain) sim::setTitle(notes, L"Draft - Notepad");
    ASSERT_EQ(press(), paint);
    if (duringTheChain) {
        sim::setTitle(notes, L"Draft - Notepad");
        EXPECT_EQ(doublePress(), explorer) << "a record of the chain's own title, not the draft's";
        EXPECT_EQ(loop.transitions.size(), 2u);
        EXPECT_EQ(doublePress(), draft) << "the chain's record moves on";
        click(draft);
        EXPECT_EQ(press(), explorer) << "the draft keeps what it learned";
        return;
    }
    EXPECT_EQ(doublePress(), draft) << "the draft's record moves on from File Explorer";
    EXPECT_EQ(loop.transitions.size(), 1u) << "the two windows share one record by its title";
    EXPECT_EQ(doublePress(), calc);
}

INSTANTIATE_TEST_SUITE_P(Moments, RetitledTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "AfterTheSinglePress" : "BeforeThePress";
                         });

}  // namespace
