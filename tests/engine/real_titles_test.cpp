// Titles as real programs write them, in any script. What a double Alt+Tab
// teaches is kept under the title of the window the switching started from,
// so two different titles must never read as one.
#include "engine/engine_scenario.h"

#include <string>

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

}  // namespace
