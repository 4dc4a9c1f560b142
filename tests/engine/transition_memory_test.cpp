// What a double Alt+Tab teaches: the successor a single Alt+Tab takes from a
// window next time, how it moves along the candidates, and which windows
// share, keep or lose what was learned.
#include "engine/transition_memory.h"

#include "engine/engine_scenario.h"

namespace {

// Notepad's candidates: Paint and File Explorer by its rule, then Word and
// Calculator in z-order.
class TransitionMemoryTest : public EngineScenario {
protected:
    void SetUp() override {
        EngineScenario::SetUp();
        paint = openPaint();
        explorer = openExplorer();
        calc = sim::addAppWindow(L"Calculator", L"C:\\Windows\\System32\\calc.exe");
        word = sim::addAppWindow(L"Report - Word", L"C:\\Apps\\word.exe");
    }
    HWND openNotes() { return openNotepad(L"Notes - Notepad"); }
    // One Alt+Tab, or a double one, and the switch lands.
    HWND press() {
        altTab();
        letSwitchLand();
        return front();
    }
    HWND doublePress() {
        doubleAltTab();
        letSwitchLand();
        return front();
    }
    // Single press to Paint, then a double press to File Explorer: notepad
    // has learned File Explorer.
    void learnExplorerFrom(HWND notes) {
        startWith(notes);
        ASSERT_EQ(press(), paint);
        ASSERT_EQ(doublePress(), explorer);
    }

    HWND paint = nullptr;
    HWND explorer = nullptr;
    HWND calc = nullptr;
    HWND word = nullptr;
};

TEST_F(TransitionMemoryTest, DoublePresses_StepThroughTheCandidates_AndWrapAround) {
    const HWND notes = openNotes();
    startWith(notes);
    ASSERT_EQ(press(), paint);
    const HWND expected[] = {explorer, word, calc, paint, explorer};
    for (HWND window : expected) {
        EXPECT_EQ(doublePress(), window);
        EXPECT_EQ(cuesShownOn(front()), 0);
    }
}

// Coming back from the desktop is a switch of ours but starts from no window:
// the double press works on the candidates noted when notepad was last
// reached by mouse.
TEST_F(TransitionMemoryTest, DoublePress_AfterComingBackFromTheDesktop_UsesTheWindowsOwnOrder) {
    const HWND notes = openNotes();
    const HWND background = openDesktopPart(L"", L"WorkerW");
    startWith(explorer);
    click(notes);
    click(background);
    ASSERT_EQ(press(), notes);
    EXPECT_EQ(doublePress(), paint) << "the first of notepad's candidates that is not in front";
    EXPECT_EQ(doublePress(), explorer);
}

TEST_F(TransitionMemoryTest, LearnedSuccessor_IsTakenByTheNextSinglePress_ThoughRankedLower) {
    const HWND notes = openNotes();
    startWith(notes);
    press();
    doublePress();
    ASSERT_EQ(doublePress(), word);
    click(notes);
    EXPECT_EQ(press(), word) << "Paint is ranked first, but Word was learned";
}

struct LearnedSuccessorFate {
    const char* name;
    void (*meanwhile)(HWND learned);
    const char* expectedFront;  // "explorer", "paint" or "notes"
    const char* expectedOutput;
};

void PrintTo(const LearnedSuccessorFate& row, std::ostream* out) {
    *out << row.name;
}

class LearnedSuccessorTest : public TransitionMemoryTest,
                             public ::testing::WithParamInterface<LearnedSuccessorFate> {};

TEST_P(LearnedSuccessorTest, NextSinglePress_GoesToTheSuccessorOnlyWhileItIsThere) {
    const LearnedSuccessorFate& row = GetParam();
    const HWND notes = openNotes();
    learnExplorerFrom(notes);
    click(notes);
    row.meanwhile(explorer);
    output.clear();

    const HWND landed = press();
    const std::string expected = row.expectedFront;
    EXPECT_EQ(landed, expected == "explorer" ? explorer : expected == "paint" ? paint : notes);
    EXPECT_EQ(output.out(), row.expectedOutput);
}

INSTANTIATE_TEST_SUITE_P(
    Fates, LearnedSuccessorTest,
    ::testing::Values(LearnedSuccessorFate{"StillOpen", [](HWND) {}, "explorer", ""},
                      LearnedSuccessorFate{
                          "Closed", [](HWND window) { sim::destroyWindow(window); }, "paint", ""},
                      LearnedSuccessorFate{"OnAnotherDesktop",
                                           [](HWND window) { sim::moveToDesktop(window, 1); },
                                           "notes", kOtherDesktopLine}),
    [](const ::testing::TestParamInfo<LearnedSuccessorFate>& info) { return info.param.name; });

TEST_F(TransitionMemoryTest, ClosedSuccessor_MissingFromTheNewCandidates_DoublePressDoesNothing) {
    const HWND notes = openNotes();
    learnExplorerFrom(notes);
    sim::destroyWindow(explorer);
    click(notes);
    ASSERT_EQ(press(), paint);
    const size_t requests = foregroundRequestsSoFar();
    EXPECT_EQ(doublePress(), paint);
    EXPECT_EQ(foregroundRequestsSoFar(), requests);
    EXPECT_EQ(cuesShownOn(paint), 0);
}

TEST_F(TransitionMemoryTest, TwoWindowsWithOneTitle_ShareWhatADoublePressTeaches) {
    const HWND notes = openNotes();
    const HWND otherNotes = openNotes();
    learnExplorerFrom(notes);  // the record of the title "Notes - Notepad"
    click(calc);
    click(otherNotes);  // its candidates: Paint, File Explorer, Calculator, notes

    EXPECT_EQ(press(), paint) << "a single press finds only the window's own record";
    EXPECT_EQ(doublePress(), calc)
        << "the shared record moves on from File Explorer; a new one would give File Explorer";
    click(notes);
    EXPECT_EQ(press(), calc) << "notes goes where the other window's double press taught";
}

// Two windows of one title: the record of the first can name the second, and
// the second skips the refresh, so from it the learned successor is the
// window already in front.
TEST_F(TransitionMemoryTest, LearnedSuccessorAlreadyInFront_IsPassedOver_ForTheFirstCandidate) {
    const HWND notes = openNotes();
    const HWND otherNotes = openNotes();
    startWith(notes);
    ASSERT_EQ(press(), paint);
    for (int step = 0; step < 6 && front() != otherNotes; ++step) doublePress();
    ASSERT_EQ(front(), otherNotes) << "notes has learned the other window of its title";
    click(calc);
    click(notes);  // refreshed: its record is found
    ASSERT_EQ(press(), otherNotes);

    EXPECT_EQ(press(), paint) << "a press from the window in front goes to the first candidate";
    click(calc);
    click(notes);
    EXPECT_EQ(press(), otherNotes) << "the record itself is unchanged";
}

TEST_F(TransitionMemoryTest, TitleChange_StartsASecondRecord_WhichTheNextRefreshFinds) {
    const HWND notes = openNotes();
    learnExplorerFrom(notes);
    sim::setTitle(notes, L"Notes (edited) - Notepad");
    click(notes);
    EXPECT_EQ(press(), explorer) << "the refresh finds the old record by the window";
    EXPECT_EQ(doublePress(), paint) << "a new record for the new title: not notes, not in front";
    click(notes);
    EXPECT_EQ(press(), paint) << "the newer of the window's two records wins";
}

TEST_F(TransitionMemoryTest, ClosedOwner_ItsRecordIsGone_SoANewWindowWithItsTitleStartsAfresh) {
    const HWND notes = openNotes();
    learnExplorerFrom(notes);
    sim::destroyWindow(notes);
    const HWND reopened = openNotes();
    click(reopened);  // the refresh drops the closed window's record

    EXPECT_EQ(press(), paint);
    EXPECT_EQ(doublePress(), explorer)
        << "an old record would have moved on from File Explorer to the next candidate";
}

TEST_F(TransitionMemoryTest, OddTitles_AreComparedAndKeptWhole) {
    // Long titles are cut at 255 bytes, so these two count as one title.
    const std::wstring longTitle(300, L'x');
    const HWND first = openNotepad(longTitle + L" one");
    const HWND second = openNotepad(longTitle + L" two");
    const HWND odd = sim::addAppWindow(L"\u00e9\u0416\u4e2d \U0001F600 ,->,", L"C:\\Apps\\odd.exe");
    startWith(first);
    ASSERT_EQ(press(), paint);
    ASSERT_EQ(doublePress(), explorer);
    click(second);  // the same title as far as the loop can read it
    // Its candidates: Paint, File Explorer, then first, the odd title, Word, Calculator.
    EXPECT_EQ(press(), paint);
    EXPECT_EQ(doublePress(), first)
        << "the two windows share one record: it moves on from File Explorer";
    EXPECT_EQ(doublePress(), odd) << "the odd title is a candidate like any other";
}

// A double press whose snapshot holds nothing but its owner and the window in
// front learns a successor of none, and brings nothing forward.
TEST(CorrectTransition, NoOtherWindowInTheSnapshot_LearnsNoSuccessor) {
    const HWND owner = reinterpret_cast<HWND>(uintptr_t{0x10});
    const HWND inFront = reinterpret_cast<HWND>(uintptr_t{0x20});
    SwitchLoopState state;
    state.snapshotOwner = owner;
    state.snapshotOwnerTitle = "Notes - Notepad";
    state.snapshot = {WindowEntry{owner, "", "Notes - Notepad"}, WindowEntry{inFront, "", "Paint"}};

    EXPECT_EQ(correctTransition(state, inFront), nullptr);
    ASSERT_EQ(state.transitions.size(), 1u);
    EXPECT_EQ(state.transitions[0].from.handle, owner);
    EXPECT_EQ(state.transitions[0].to.handle, nullptr);
    EXPECT_EQ(correctTransition(state, inFront), nullptr) << "a record without successor stays so";
    EXPECT_EQ(state.transitions.size(), 1u);
}

}  // namespace
