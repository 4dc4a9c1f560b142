// Titles as real programs write them: in any script, and changing while the
// user works. What a double Alt+Tab teaches is kept under the title of the
// window the switching started from, so two different titles must never
// read as one, and a title that moves on must not scatter one chain of
// corrections over many records.
#include "engine/engine_scenario.h"

#include <string>
#include <vector>

namespace {

const std::wstring kWordPath = L"C:\\Apps\\word.exe";
const std::wstring kCalcPath = L"C:\\Windows\\System32\\calc.exe";

// Two documents open in Notepad whose titles differ only in characters that
// the ANSI code page (1252 here, as on Western Windows) cannot show.
struct TitlePair {
    const char* name;
    std::wstring first;
    std::wstring second;
};

void PrintTo(const TitlePair& row, std::ostream* out) {
    *out << row.name;
}

class TwoTitlesTest : public EngineScenario, public ::testing::WithParamInterface<TitlePair> {};

// Notepad's candidates: Paint and File Explorer by its rule, then the other
// windows in z-order.
TEST_P(TwoTitlesTest, EachDocumentKeepsWhatItWasTaught) {
    const HWND first = openNotepad(GetParam().first);
    const HWND second = openNotepad(GetParam().second);
    const HWND paint = openPaint();
    const HWND explorer = openExplorer();
    sim::addAppWindow(L"Calculator", kCalcPath);
    const HWND word = sim::addAppWindow(L"Report - Word", kWordPath);
    startWith(first);
    ASSERT_EQ(press(), paint);
    ASSERT_EQ(doublePress(), explorer);
    ASSERT_EQ(doublePress(), word) << "the first document is taught Word";

    click(second);
    ASSERT_EQ(press(), paint) << "the second document has learned nothing";
    EXPECT_EQ(doublePress(), explorer) << "one correction starts a lesson of its own";

    click(first);
    EXPECT_EQ(press(), word) << "the first document still goes where it was taught";
    click(second);
    EXPECT_EQ(press(), explorer) << "the second goes where it was taught";
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, TwoTitlesTest,
    ::testing::Values(TitlePair{"Latin", L"Budget - Doc", L"Expenses - Doc"},
                      TitlePair{"Cyrillic", L"\u0411\u044e\u0434\u0436\u0435\u0442 - Doc",
                                L"\u0420\u0430\u0441\u0445\u043e\u0434 - Doc"},
                      TitlePair{"Japanese", L"\u5831\u544a\u66f8 - Doc",
                                L"\u8a08\u753b\u66f8 - Doc"},
                      TitlePair{"Greek", L"\u0391\u03bd\u03b1\u03c6\u03bf\u03c1\u03ac - Doc",
                                L"\u03a0\u03c1\u03cc\u03c4\u03b1\u03c3\u03b7 - Doc"},
                      TitlePair{"Emoji", L"Chat \U0001F600 - Doc", L"Chat \U0001F60E - Doc"}),
    [](const ::testing::TestParamInfo<TitlePair>& info) { return std::string(info.param.name); });

// A build tool whose window counts its progress in the title, and four other
// programs' windows. No rule names the build tool: its candidates are the
// other windows in z-order, the one opened last first.
class RetitlingWindowTest : public EngineScenario {
protected:
    void SetUp() override {
        EngineScenario::SetUp();
        for (const wchar_t* name : {L"Mail", L"Chat", L"Editor", L"Browser"}) {
            others.insert(others.begin(),
                          sim::addAppWindow(name, std::wstring(L"C:\\Apps\\") + name + L".exe"));
        }
        build = sim::addAppWindow(L"Build 41%", L"C:\\Apps\\builder.exe");
    }
    // The build goes on between the user's key presses.
    void buildProgresses() {
        ++percent;
        sim::setTitle(build, L"Build " + std::to_wstring(percent) + L"%");
    }

    HWND build = nullptr;
    std::vector<HWND> others;  // Browser, Editor, Chat, Mail: the build's candidates
    int percent = 41;
};

TEST_F(RetitlingWindowTest, CorrectionsFromIt_WalkEveryWindowBeforeComingBackToOne) {
    startWith(build);
    std::vector<HWND> reached{press()};
    for (size_t correction = 0; correction < others.size(); ++correction) {
        buildProgresses();
        reached.push_back(doublePress());
    }
    const std::vector<HWND> expected{others[0], others[1], others[2], others[3], others[0]};
    EXPECT_EQ(reached, expected) << "each correction moves one window on, then the walk wraps";
}

TEST_F(RetitlingWindowTest, WhatTheChainTaught_IsTheNextSinglePressFromIt) {
    startWith(build);
    ASSERT_EQ(press(), others[0]);
    buildProgresses();
    ASSERT_EQ(doublePress(), others[1]);
    buildProgresses();
    ASSERT_EQ(doublePress(), others[2]) << "the chain goes on under its first title";

    buildProgresses();
    click(build);
    EXPECT_EQ(press(), others[2]) << "the window's record is found by the window itself";
}

// A new chain, under the title the window has at its press, starts a record
// of its own, and the refresh takes the window's newest record.
TEST_F(RetitlingWindowTest, ALaterChainUnderANewTitle_TeachesARecordOfItsOwn) {
    startWith(build);
    ASSERT_EQ(press(), others[0]);
    buildProgresses();
    ASSERT_EQ(doublePress(), others[1]);
    ASSERT_EQ(loop.transitions.size(), 1u);

    buildProgresses();
    click(build);
    ASSERT_EQ(press(), others[1]);
    buildProgresses();
    EXPECT_EQ(doublePress(), others[0]) << "a new record: its first window that is not in front";
    ASSERT_EQ(loop.transitions.size(), 2u);
    EXPECT_EQ(loop.transitions[1].from.title, "Build 43%")
        << "the title at the press of the second chain";
    buildProgresses();
    click(build);
    EXPECT_EQ(press(), others[0]) << "the newer of the window's records wins";
}

}  // namespace
