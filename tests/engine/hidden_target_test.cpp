// Programs that "close to the tray" hide their window. Alt+Tab never brings
// a hidden window forward, nor shows it again behind its program's back: it
// is passed over as a closed one is.
#include <ostream>

#include "engine/engine_scenario.h"

namespace {

// Notepad's candidates: Paint and File Explorer by its rule, then Word and
// Calculator in z-order. Notepad has learned File Explorer.
class HiddenTargetScenario : public EngineScenario {
protected:
    void SetUp() override {
        EngineScenario::SetUp();
        sim::setForegroundPolicy(sim::ForegroundPolicy::WindowsRules);
        paint = openPaint();
        explorer = openExplorer();
        calc = sim::addAppWindow(L"Calculator", L"C:\\Windows\\System32\\calc.exe");
        word = sim::addAppWindow(L"Report - Word", L"C:\\Apps\\word.exe");
        notes = openNotepad(L"Notes - Notepad");
    }
    void learnExplorer() {
        startWith(notes);
        ASSERT_EQ(press(), paint);
        ASSERT_EQ(doublePress(), explorer);
        click(notes);
    }
    bool restored(HWND window) const {
        for (const sim::ShowCall& call : sim::showCalls()) {
            if (call.window == window && call.command == SW_RESTORE) return true;
        }
        return false;
    }

    HWND paint = nullptr;
    HWND explorer = nullptr;
    HWND calc = nullptr;
    HWND word = nullptr;
    HWND notes = nullptr;
};

enum class Fate { HiddenByItsProgram, MinimisedThenHidden, HiddenThenShownAgain };

struct HiddenSuccessorCase {
    const char* name;
    Fate fate;
    bool explorerComes;  // else Paint, the first candidate
};

void PrintTo(const HiddenSuccessorCase& c, std::ostream* out) {
    *out << c.name;
}

class HiddenSuccessorTest : public HiddenTargetScenario,
                            public ::testing::WithParamInterface<HiddenSuccessorCase> {};

TEST_P(HiddenSuccessorTest, LearnedSuccessorHiddenByItsProgram_IsPassedOver_AndStaysHidden) {
    const HiddenSuccessorCase& c = GetParam();
    learnExplorer();
    if (c.fate == Fate::MinimisedThenHidden) sim::setMinimised(explorer, true);
    sim::setVisible(explorer, false);
    if (c.fate == Fate::HiddenThenShownAgain) sim::setVisible(explorer, true);

    EXPECT_EQ(press(), c.explorerComes ? explorer : paint);
    EXPECT_EQ(IsWindowVisible(explorer) != 0, c.explorerComes) << "shown behind its program's back";
    if (c.fate == Fate::MinimisedThenHidden) {
        EXPECT_FALSE(restored(explorer));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fates, HiddenSuccessorTest,
    ::testing::Values(HiddenSuccessorCase{"HiddenByItsProgram", Fate::HiddenByItsProgram, false},
                      HiddenSuccessorCase{"MinimisedThenHidden", Fate::MinimisedThenHidden, false},
                      HiddenSuccessorCase{"HiddenThenShownAgain", Fate::HiddenThenShownAgain,
                                          true}),
    [](const ::testing::TestParamInfo<HiddenSuccessorCase>& info) { return info.param.name; });

// File Explorer hides after the double press's lists were made: the
// correction passes over it to the next candidate.
TEST_F(HiddenTargetScenario, CorrectionsTargetHiddenWhileThePressWaits_IsPassedOver) {
    startWith(notes);
    ASSERT_EQ(press(), paint);
    doubleAltTab();
    cycle();  // the lists of the double press are made
    sim::setVisible(explorer, false);
    letSwitchLand();
    EXPECT_EQ(front(), word) << "the candidate after File Explorer";
    EXPECT_FALSE(IsWindowVisible(explorer));
}

// Back from the desktop goes to the window left for it, unless its program
// has hidden it since: then nothing comes forward, as when it has closed.
TEST_F(HiddenTargetScenario, WindowLeftForTheDesktopHiddenSince_NothingComesForward) {
    const HWND background = openDesktopPart(L"", L"WorkerW");
    startWith(notes);
    click(background);
    sim::setVisible(notes, false);

    EXPECT_EQ(press(), background);
    EXPECT_FALSE(IsWindowVisible(notes));
}

// With one or two windows listed, the window a press would bring forward
// hides while the press waits: it stays hidden and nothing else comes
// forward in its place.
struct FewListedCase {
    const char* name;
    bool notepadStaysListed;  // else only Paint is listed, and the desktop is in front
};

void PrintTo(const FewListedCase& c, std::ostream* out) {
    *out << c.name;
}

class FewListedHiddenTest : public EngineScenario,
                            public ::testing::WithParamInterface<FewListedCase> {};

TEST_P(FewListedHiddenTest, WindowHiddenWhileThePressWaits_StaysHidden_AndNothingComesForward) {
    sim::setForegroundPolicy(sim::ForegroundPolicy::WindowsRules);
    const HWND background = openDesktopPart(L"", L"WorkerW");
    const HWND paint = openPaint();
    const HWND notes = GetParam().notepadStaysListed ? openNotepad(L"Notes - Notepad") : nullptr;
    const HWND origin = notes != nullptr ? notes : background;
    startWith(paint);
    click(origin);

    altTab();
    cycle();
    sim::setVisible(paint, false);
    letSwitchLand();

    EXPECT_EQ(front(), origin);
    EXPECT_FALSE(IsWindowVisible(paint)) << "shown behind its program's back";
}

INSTANTIATE_TEST_SUITE_P(Lists, FewListedHiddenTest,
                         ::testing::Values(FewListedCase{"OnlyPaintListed", false},
                                           FewListedCase{"PaintAndNotepadListed", true}),
                         [](const ::testing::TestParamInfo<FewListedCase>& info) {
                             return info.param.name;
                         });

}  // namespace
