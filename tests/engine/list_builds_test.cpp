// The lists a switch works on (the switchable windows, the learned successor,
// the ranked candidates) cost an enumeration of every top-level window and
// several calls per window. Whatever happens in one cycle of the loop, they
// are made at most once in it, and the switch lands where it would anyway.
#include <ostream>

#include "engine/engine_scenario.h"
#include "hook/switch_signals.h"

namespace {

enum class Happens {
    Nothing,
    PaintForward,
    AltTab,
    PaintForwardAndAltTab,
    PaintForwardAndDoubleAltTab,
    SwitchLandsAndDoubleAltTab,
    SameTitleForwardAndAltTab
};

struct CycleEvents {
    const char* name;
    Happens happens;
    int builds;                     // by the cycle that finds it
    HWND DemoAppsScenario::*lands;  // where the switch lands; null: no switch
    int buildsAfterLanding;         // 1: the window brought forward is refreshed
};

void PrintTo(const CycleEvents& row, std::ostream* out) {
    *out << row.name;
}

class ListBuildsTest : public DemoAppsScenario, public ::testing::WithParamInterface<CycleEvents> {
protected:
    void SetUp() override {
        DemoAppsScenario::SetUp();
        notepadAgain = openNotepad();  // the same title as the first
        startWith(notepad);
    }

    // Without a cycle between: the loop finds all of it in one.
    void happen(Happens happens) {
        switch (happens) {
            case Happens::Nothing:
                break;
            case Happens::PaintForward:
                sim::clickWindow(paint);
                break;
            case Happens::AltTab:
                altTab();
                break;
            case Happens::PaintForwardAndAltTab:
                sim::clickWindow(paint);
                altTab();
                break;
            case Happens::PaintForwardAndDoubleAltTab:
                sim::clickWindow(paint);
                doubleAltTab();
                break;
            case Happens::SwitchLandsAndDoubleAltTab:
                // The correction pressed before the loop has noticed the
                // window that the single press brought forward.
                altTab();
                for (int i = 0; i < 100 && switchSignals.switchPending.load() != 0; ++i) cycle();
                doubleAltTab();
                break;
            case Happens::SameTitleForwardAndAltTab:
                sim::clickWindow(notepadAgain);
                altTab();
                break;
        }
    }

    // Enumerations of the top-level windows made by the next cycle.
    int buildsInOneCycle() {
        const int before = sim::enumerations();
        cycle();
        return sim::enumerations() - before;
    }

    HWND notepadAgain = nullptr;
};

TEST_P(ListBuildsTest, TheListsAreMadeAtMostOnceACycle) {
    const CycleEvents& row = GetParam();
    happen(row.happens);

    EXPECT_EQ(buildsInOneCycle(), row.builds);
    if (row.lands == nullptr) {
        EXPECT_EQ(switchSignals.switchPending.load(), 0);
        return;
    }
    // Until the switch is dispatched no cycle makes them again; a window it
    // brings forward is refreshed once, in the cycle that finds it.
    for (int i = 0; i < 100 && switchSignals.switchPending.load() != 0; ++i) {
        EXPECT_EQ(buildsInOneCycle(), 0) << "cycle " << i << " after the one that found the press";
    }
    ASSERT_EQ(switchSignals.switchPending.load(), 0) << "the switch was never dispatched";
    EXPECT_EQ(buildsInOneCycle(), row.buildsAfterLanding);
    EXPECT_EQ(front(), this->*row.lands);
}

INSTANTIATE_TEST_SUITE_P(
    Events, ListBuildsTest,
    ::testing::Values(
        CycleEvents{"NothingHappens", Happens::Nothing, 0, nullptr, 0},
        CycleEvents{"PaintComesForward", Happens::PaintForward, 1, nullptr, 0},
        CycleEvents{"AltTab", Happens::AltTab, 1, &DemoAppsScenario::paint, 1},
        // The refresh of Paint and the lists for the press are the same lists.
        CycleEvents{"PaintComesForwardAndAltTabInTheSameCycle", Happens::PaintForwardAndAltTab, 1,
                    &DemoAppsScenario::explorer, 1},
        // No chain under way: the double press cues Paint and moves nothing.
        // The cue's restore is posted to Paint's thread, which takes it once
        // the loop waits: the cycle after the cue finds in front the window
        // the minimise activated, and refreshes for it.
        CycleEvents{"PaintComesForwardAndDoubleAltTabInTheSameCycle",
                    Happens::PaintForwardAndDoubleAltTab, 1, &DemoAppsScenario::paint, 1},
        CycleEvents{"SwitchLandsAndDoubleAltTabInTheSameCycle", Happens::SwitchLandsAndDoubleAltTab,
                    1, &DemoAppsScenario::explorer, 1},
        // A window of the title refreshed last is not refreshed when it comes
        // forward: the press makes the lists for it.
        CycleEvents{"WindowOfTheSameTitleComesForwardAndAltTabInTheSameCycle",
                    Happens::SameTitleForwardAndAltTab, 1, &DemoAppsScenario::paint, 1}),
    [](const ::testing::TestParamInfo<CycleEvents>& info) { return info.param.name; });

}  // namespace
