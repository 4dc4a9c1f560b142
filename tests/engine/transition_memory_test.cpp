// What a double Alt+Tab teaches: the successor a single Alt+Tab takes from a
// window next time, how it moves along the candidates, and which windows
// share, keep or lose what was learned.
#include "engine/transition_memory.h"

#include "engine/engine_scenario.h"

#include <map>
#include <string>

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

// Coming back from the desktop is a switch of ours that starts at the
// desktop: the double presses work on notepad's candidates, those of the last
// refresh, and teach the desktop, never notepad, which the user only passed.
TEST_F(TransitionMemoryTest, DoublePress_AfterComingBackFromTheDesktop_UsesTheWindowsOwnOrder) {
    const HWND notes = openNotes();
    const HWND background = openDesktopPart(L"", L"WorkerW");
    startWith(explorer);
    click(notes);
    click(background);
    ASSERT_EQ(press(), notes);
    EXPECT_EQ(doublePress(), paint) << "the first of notepad's candidates that is not in front";
    EXPECT_EQ(doublePress(), explorer);
    click(notes);
    EXPECT_EQ(press(), paint) << "notepad learned nothing: its rule decides";
}

// The second window of a title comes forward without a refresh, so the
// candidates of its arrival are still to be noted when the user presses
// Alt+Tab from it. The press notes them; the refresh of Paint, which the
// press brought forward, must not note Paint's instead.
TEST_F(TransitionMemoryTest, DoublePress_AfterAPressFromAWindowNotRefreshed_TeachesThatWindow) {
    const HWND notes = openNotes();
    const HWND otherNotes = openNotes();
    startWith(calc);
    click(notes);
    click(otherNotes);  // the same title: no refresh
    ASSERT_EQ(press(), paint);
    EXPECT_EQ(doublePress(), explorer) << "notepad's next candidate";
    ASSERT_EQ(loop.transitions.size(), 1u);
    EXPECT_EQ(loop.transitions[0].from.handle, otherNotes) << "not Paint";
    click(calc);
    click(otherNotes);
    EXPECT_EQ(press(), explorer) << "the window the switching started from learned it";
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

TEST_F(TransitionMemoryTest, ClosedSuccessor_DoublePressesStillMoveOn_AndAreLearned) {
    const HWND notes = openNotes();
    learnExplorerFrom(notes);
    sim::destroyWindow(explorer);
    click(notes);  // its candidates now: Paint, Word, Calculator
    ASSERT_EQ(press(), paint);
    EXPECT_EQ(doublePress(), word) << "the first candidate neither notes nor in front";
    EXPECT_EQ(doublePress(), calc);
    click(notes);
    EXPECT_EQ(press(), calc) << "what the double presses taught is kept";
}

// Every window of notepad's candidates but Paint closes while the double
// press waits for its deadline, after its lists were made: no window is left
// that a correction can go to, so the record is born with no successor.
// Once notepad's candidates hold another window, double presses move on.
TEST_F(TransitionMemoryTest, RecordBornWithNoSuccessor_LaterDoublePressesMoveOnceWindowsExist) {
    const HWND notes = openNotes();
    startWith(notes);
    ASSERT_EQ(press(), paint);
    const size_t requests = foregroundRequestsSoFar();
    doubleAltTab();
    cycle();  // the lists of the double press are made
    sim::destroyWindow(explorer);
    sim::destroyWindow(word);
    sim::destroyWindow(calc);
    letSwitchLand();
    EXPECT_EQ(front(), paint) << "no window of the snapshot is left to go to";
    EXPECT_EQ(foregroundRequestsSoFar(), requests) << "no closed window is asked for";
    ASSERT_EQ(loop.transitions.size(), 1u);
    EXPECT_EQ(loop.transitions[0].to.handle, nullptr);

    const HWND newCalc = sim::addAppWindow(L"Calculator", L"C:\\Windows\\System32\\calc.exe");
    click(notes);  // its candidates: Paint, Calculator
    ASSERT_EQ(press(), paint);
    EXPECT_EQ(doublePress(), newCalc);
    EXPECT_EQ(loop.transitions.size(), 1u) << "the record is the one born empty";
    click(notes);
    EXPECT_EQ(press(), newCalc);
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

// The record of the shared title names the other window of that title; from
// that window the successor is the window itself, which its own candidates
// never hold.
TEST_F(TransitionMemoryTest, SuccessorIsTheOwnerItself_DoublePressesStillMoveOn_AndAreLearned) {
    const HWND notes = openNotes();
    const HWND otherNotes = openNotes();
    startWith(notes);
    ASSERT_EQ(press(), paint);
    for (int step = 0; step < 6 && front() != otherNotes; ++step) doublePress();
    ASSERT_EQ(front(), otherNotes) << "the shared record names the other window";
    click(calc);
    click(otherNotes);  // its candidates: Paint, File Explorer, Calculator, ...

    ASSERT_EQ(press(), paint) << "the other window has no record of its own";
    EXPECT_EQ(doublePress(), explorer) << "not the window itself, not the one in front";
    EXPECT_EQ(doublePress(), calc);
    click(notes);
    EXPECT_EQ(press(), calc) << "the shared record has learned it";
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

// One double press on a snapshot written out by letter: o the owner, f the
// window in front, a, b and c three more windows, x a window that closed
// before the snapshot was taken.
struct CorrectionCase {
    const char* name;
    const char* snapshot;
    char successor;      // the record's successor; '-' none, ' ' no record yet
    const char* closed;  // windows that close after the snapshot
    char expected;       // where the double press goes; '-' nowhere
};

void PrintTo(const CorrectionCase& row, std::ostream* out) {
    *out << row.name;
}

class CorrectTransitionTest : public DesktopTest,
                              public ::testing::WithParamInterface<CorrectionCase> {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        for (char letter : std::string("ofabcx")) {
            const std::wstring title = std::wstring(L"Window ") + static_cast<wchar_t>(letter);
            windows[letter] = sim::addAppWindow(title, L"C:\\Apps\\app.exe");
        }
        sim::destroyWindow(windows['x']);
        state.snapshotOwner = windows['o'];
        state.snapshotOwnerTitle = "Window o";
    }
    WindowEntry entry(char letter) {
        if (letter == '-') return WindowEntry{};
        return WindowEntry{windows[letter], "", std::string("Window ") + letter};
    }
    // The letter of a handle, '-' for none.
    char letterOf(HWND window) const {
        for (const auto& [letter, handle] : windows) {
            if (handle == window) return letter;
        }
        return '-';
    }

    std::map<char, HWND> windows;
    SwitchLoopState state;
};

TEST_P(CorrectTransitionTest, DoublePress_GoesToTheNextWindowTheUserCanReach) {
    const CorrectionCase& row = GetParam();
    for (char letter : std::string(row.snapshot)) state.snapshot.push_back(entry(letter));
    if (row.successor != ' ') state.transitions.push_back({entry('o'), entry(row.successor)});
    for (char letter : std::string(row.closed)) sim::destroyWindow(windows[letter]);

    const HWND target = correctTransition(state, windows['f']);

    EXPECT_EQ(letterOf(target), row.expected);
    EXPECT_TRUE(target == nullptr || IsWindow(target)) << "a closed window is never the target";
    ASSERT_EQ(state.transitions.size(), 1u) << "one record for the title, old or new";
    if (target != nullptr) {
        EXPECT_EQ(state.transitions[0].to.handle, target) << "and learned";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Snapshots, CorrectTransitionTest,
    ::testing::Values(
        CorrectionCase{"FirstCorrection_PassesOverOwnerAndFront", "ofab", ' ', "", 'a'},
        CorrectionCase{"FirstCorrection_PassesOverAClosedWindow", "fab", ' ', "a", 'b'},
        CorrectionCase{"FirstCorrection_NoOtherWindow_LearnsNone", "of", ' ', "", '-'},
        CorrectionCase{"FirstCorrection_EmptySnapshot_LearnsNone", "", ' ', "", '-'},
        CorrectionCase{"Advance_StepsToTheNextEntry", "fabc", 'a', "", 'b'},
        CorrectionCase{"Advance_WrapsPastTheWindowInFront", "fabc", 'c', "", 'a'},
        CorrectionCase{"Advance_StepsPastTheOwner", "faobc", 'a', "", 'b'},
        CorrectionCase{"Advance_StepsPastAWindowClosedSinceTheSnapshot", "fabc", 'a', "b", 'c'},
        CorrectionCase{"Advance_OnlyTheSuccessorLeft_StaysOnIt", "fab", 'a', "b", 'a'},
        CorrectionCase{"SuccessorClosedBeforeTheSnapshot_StartsFromTheFirst", "fab", 'x', "", 'a'},
        CorrectionCase{"SuccessorClosedAfterTheSnapshot_MovesOn", "fab", 'a', "a", 'b'},
        CorrectionCase{"NoSuccessor_StartsFromTheFirst", "fab", '-', "", 'a'},
        CorrectionCase{"SuccessorIsTheOwner_StartsFromTheFirst", "fab", 'o', "", 'a'},
        CorrectionCase{"SuccessorIsInFront_MovesOn", "fab", 'f', "", 'a'},
        CorrectionCase{"EveryEntryClosed_GoesNowhere", "fabc", 'a', "abc", '-'},
        CorrectionCase{"NoSuccessor_NoOtherWindow_GoesNowhere", "fo", '-', "", '-'},
        CorrectionCase{"EmptySnapshot_GoesNowhere", "", 'a', "", '-'}),
    [](const ::testing::TestParamInfo<CorrectionCase>& info) { return info.param.name; });

// The successor's handle now names another window (handles are matched, titles
// never): the correction moves on from that place and lands on an open window.
TEST_F(CorrectTransitionTest, SuccessorHandleReused_MovesOnFromItsPlace) {
    state.snapshot = {entry('f'), entry('a'), entry('b')};
    state.transitions.push_back({entry('o'), WindowEntry{windows['a'], "", "A closed window"}});
    EXPECT_EQ(correctTransition(state, windows['f']), windows['b']);
    EXPECT_EQ(state.transitions[0].to.title, "Window b");
}

// No snapshot was ever taken, so there is no window the switching started
// from: nothing is learned, though a window of the snapshot may be reached.
TEST_F(CorrectTransitionTest, NoSnapshotOwner_LearnsNothing) {
    state.snapshotOwner = nullptr;
    state.snapshotOwnerTitle.clear();
    EXPECT_EQ(correctTransition(state, windows['f']), nullptr);
    state.snapshot = {entry('f'), entry('a')};
    EXPECT_EQ(correctTransition(state, windows['f']), windows['a']);
    EXPECT_TRUE(state.transitions.empty()) << "no record for no window";
}

// The record of a title with no other window to go to stays as it is.
TEST_F(CorrectTransitionTest, NoOtherWindow_LeavesTheRecordAsItWas) {
    state.snapshot = {entry('f'), entry('a')};
    state.transitions.push_back({entry('o'), entry('x')});
    sim::destroyWindow(windows['a']);
    EXPECT_EQ(correctTransition(state, windows['f']), nullptr);
    EXPECT_EQ(state.transitions[0].to.handle, windows['x']);
}

}  // namespace
