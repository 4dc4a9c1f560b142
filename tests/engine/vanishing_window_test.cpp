// Windows belong to other programs and may close at any moment, also in the
// middle of a refresh or a dispatch. Whatever query they close at, the loop
// goes on and switching keeps working.
#include <algorithm>
#include <string>
#include <tuple>

#include "engine/engine_scenario.h"

namespace {

// Read from the desktop itself: asking the window would count as a query.
bool stillOpen(HWND window) {
    const std::vector<HWND> open = sim::zOrder();
    return window != nullptr && std::find(open.begin(), open.end(), window) != open.end();
}

enum class Closing { TheWindowInFront, ItsFirstCandidate };

class VanishingWindowTest : public DemoAppsScenario,
                            public ::testing::WithParamInterface<std::tuple<Closing, int>> {};

// Notepad comes to the front and the user presses Alt+Tab; notepad, or Paint
// (its first candidate), closes after answering so many more queries.
TEST_P(VanishingWindowTest, LoopGoesOn_AndTheNextAltTabStillSwitches) {
    const auto [closing, queries] = GetParam();
    const HWND calc = sim::addAppWindow(L"Calculator", L"C:\\Windows\\System32\\calc.exe");
    startWith(explorer);
    sim::vanishAfterQueries(closing == Closing::TheWindowInFront ? notepad : paint, queries);

    click(notepad);
    altTab();
    cycles(10);  // the switch lands, or waits while no window is in front

    click(calc);
    letSwitchLand();  // a waiting switch goes from Calculator now
    click(calc);
    altTab();
    letSwitchLand();
    EXPECT_NE(front(), calc);
    EXPECT_TRUE(stillOpen(front()));
}

INSTANTIATE_TEST_SUITE_P(
    AtEveryQuery, VanishingWindowTest,
    ::testing::Combine(::testing::Values(Closing::TheWindowInFront, Closing::ItsFirstCandidate),
                       ::testing::Range(0, 40)),
    [](const ::testing::TestParamInfo<std::tuple<Closing, int>>& info) {
        const char* who = std::get<0>(info.param) == Closing::TheWindowInFront ? "WindowInFront"
                                                                               : "FirstCandidate";
        return std::string(who) + "ClosesAfter" + std::to_string(std::get<1>(info.param));
    });

}  // namespace
