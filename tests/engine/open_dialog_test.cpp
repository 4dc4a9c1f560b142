// A program and the windows it owns are one place: Alt+Tab back to a program
// that has a dialog or a box up brings that dialog forward, and the keys the
// user types next reach it, as Windows' own switcher does.
#include <ostream>

#include "engine/engine_scenario.h"
#include "hook/switch_signals.h"

namespace {

// What Notepad has up when the user leaves it.
enum class Popup {
    SaveAs,               // the modal Save As dialog
    SaveChangesBox,       // "Save changes?" as it closes with text
    ModalOfAnotherClass,  // as WinForms, Qt and Swing make them
    FindBox,              // modeless, the last window of Notepad the user was in
    ReplaceItOverSaveAs,  // Save As asking "Replace it?"
};

// Wine's answers: every foreground request granted, and a restore that
// Notepad's thread carries out activates the window it restores.
constexpr auto kWindows = sim::ForegroundPolicy::WindowsRules;
constexpr auto kWine = sim::ForegroundPolicy::Grant;

struct OpenDialogCase {
    const char* name;
    Popup popup;
    bool minimisedWhileAway;  // the user minimised Notepad before leaving it
    sim::ForegroundPolicy policy = kWindows;
};

void PrintTo(const OpenDialogCase& c, std::ostream* out) {
    *out << c.name;
}

// Notepad, Paint and File Explorer, File Explorer's rule naming Notepad
// first: Alt+Tab from File Explorer goes to Notepad.
class OpenDialogScenario : public DemoAppsScenario {
protected:
    void SetUp() override {
        DemoAppsScenario::SetUp();
        sim::setForegroundPolicy(sim::ForegroundPolicy::WindowsRules);
    }

    // Opens the popup in Notepad (in front); gives the window that takes the keys.
    HWND openPopup(Popup popup) {
        switch (popup) {
            case Popup::SaveAs:
                return sim::openModalDialog(notepad, L"Save As");
            case Popup::SaveChangesBox:
                return sim::openMessageBox(notepad, L"Notepad");
            case Popup::ModalOfAnotherClass:
                return sim::openModalDialog(notepad, L"Page Setup", L"Qt5QWindowIcon");
            case Popup::FindBox:
                return sim::openModelessBox(notepad, L"Find");
            case Popup::ReplaceItOverSaveAs:
                return sim::openMessageBox(sim::openModalDialog(notepad, L"Save As"),
                                           L"Confirm Save As");
        }
        return nullptr;
    }

    // The user types a letter: the window it reached (null: nobody).
    HWND typeALetter() {
        sim::tapKey('A');
        const std::vector<sim::KeyDelivery> keys = sim::deliveredKeys();
        return keys.empty() ? nullptr : keys.back().window;
    }
};

class OpenDialogTest : public OpenDialogScenario,
                       public ::testing::WithParamInterface<OpenDialogCase> {};

TEST_P(OpenDialogTest, AltTabBackToTheProgram_BringsTheDialogForward_AndTheKeysReachIt) {
    const OpenDialogCase& c = GetParam();
    sim::setForegroundPolicy(c.policy);
    startWith(notepad);
    const HWND popup = openPopup(c.popup);
    cycle();
    if (c.minimisedWhileAway) sim::setMinimised(notepad, true);
    click(explorer);

    // File Explorer's rule names Notepad first; the Ctrl tap of the
    // activation's second attempt is what lets the request through.
    EXPECT_EQ(press(), popup);
    EXPECT_FALSE(IsIconic(notepad));
    EXPECT_EQ(
        sim::keyboardFocus() != nullptr ? GetAncestor(sim::keyboardFocus(), GA_ROOT) : nullptr,
        popup);
    EXPECT_EQ(typeALetter(), sim::keyboardFocus()) << "the letter reached nobody";
}

INSTANTIATE_TEST_SUITE_P(
    Popups, OpenDialogTest,
    ::testing::Values(
        OpenDialogCase{"SaveAs", Popup::SaveAs, false},
        OpenDialogCase{"SaveChangesBox", Popup::SaveChangesBox, false},
        OpenDialogCase{"ModalWindowOfAnotherClass", Popup::ModalOfAnotherClass, false},
        OpenDialogCase{"ModelessFindBox", Popup::FindBox, false},
        OpenDialogCase{"ReplaceItBoxOverSaveAs", Popup::ReplaceItOverSaveAs, false},
        OpenDialogCase{"SaveAsOfAMinimisedNotepad", Popup::SaveAs, true},
        OpenDialogCase{"FindBoxOfAMinimisedNotepad", Popup::FindBox, true},
        OpenDialogCase{"ReplaceItBoxOfAMinimisedNotepad", Popup::ReplaceItOverSaveAs, true},
        OpenDialogCase{"SaveAsOfAMinimisedNotepadUnderWinesAnswers", Popup::SaveAs, true, kWine},
        OpenDialogCase{"FindBoxOfAMinimisedNotepadUnderWinesAnswers", Popup::FindBox, true, kWine}),
    [](const ::testing::TestParamInfo<OpenDialogCase>& info) { return info.param.name; });

// Notepad's own window was activated by other means after its Save As
// opened (another switcher asked for it): the group remembers Notepad itself
// as last active, and the Save As it has disabled is still the window that
// takes the keys.
TEST_F(OpenDialogScenario,
       OwnerActivatedByOtherMeansSinceItsSaveAsOpened_TheSaveAsStillComesForward) {
    startWith(notepad);
    const HWND saveAs = openPopup(Popup::SaveAs);
    cycle();
    sim::setForegroundPolicy(sim::ForegroundPolicy::Grant);
    SetForegroundWindow(notepad);
    sim::setForegroundPolicy(sim::ForegroundPolicy::WindowsRules);
    ASSERT_EQ(GetLastActivePopup(notepad), notepad);
    click(explorer);

    EXPECT_EQ(press(), saveAs);
    EXPECT_EQ(typeALetter(), saveAs);
}

// The user went back from the Find box to the document: Notepad itself is
// what the user left, and takes the keys.
TEST_F(OpenDialogScenario, UserWentBackFromTheFindBoxToTheDocument_NotepadItselfComesForward) {
    startWith(notepad);
    openPopup(Popup::FindBox);
    cycle();
    click(notepad);
    click(explorer);

    EXPECT_EQ(press(), notepad);
    EXPECT_EQ(typeALetter(), notepad);
}

// The Save As came forward by a switch of ours: a quick second Tab moves on
// from File Explorer, where the switching started, as after any switch.
TEST_F(OpenDialogScenario, DoublePressRightAfterASwitchToADialog_MovesOnAndLearns) {
    startWith(notepad);
    const HWND saveAs = openPopup(Popup::SaveAs);
    cycle();
    click(explorer);
    ASSERT_EQ(press(), saveAs);

    EXPECT_EQ(doublePress(), paint) << "File Explorer's next candidate";
    ASSERT_EQ(loop.transitions.size(), 1u);
    EXPECT_EQ(loop.transitions[0].from.handle, explorer);
    EXPECT_EQ(cuesShownOn(notepad), 0);
}

// Notepad stopped answering while minimised with its Save As up: Alt+Tab
// never waits for it (the fixture fails any call that would); its restore
// waits in its queue, and the Save As is in front once it answers.
TEST_F(OpenDialogScenario, MinimisedProgramThatStoppedAnswering_IsNotWaitedFor) {
    startWith(notepad);
    const HWND saveAs = openPopup(Popup::SaveAs);
    cycle();
    sim::setMinimised(notepad, true);
    click(explorer);
    sim::stopAnswering(notepad);

    press();
    EXPECT_TRUE(sim::hungWaits().empty());
    EXPECT_TRUE(IsIconic(notepad)) << "the restore waits for Notepad";
    sim::answerAgain(notepad);
    EXPECT_FALSE(IsIconic(notepad));
    EXPECT_EQ(front(), saveAs);
}

// Back from the desktop to the program left for it: its Save As.
TEST_F(OpenDialogScenario, BackFromTheDesktop_TheProgramsSaveAsComesForward) {
    const HWND background = openDesktopPart(L"", L"WorkerW");
    startWith(notepad);
    const HWND saveAs = openPopup(Popup::SaveAs);
    cycle();
    click(background);
    EXPECT_EQ(loop.fallbackWindow, notepad) << "the window left for the desktop is Notepad's";
    EXPECT_EQ(press(), saveAs);
}

// ---- The cue, shown from a dialog -----------------------------------------------

enum class CueFrom { TwoListedWindows, DoublePressWithNoChain };

struct CueCase {
    const char* name;
    CueFrom from;
    Popup popup;
    sim::ForegroundPolicy policy = kWindows;
};

void PrintTo(const CueCase& c, std::ostream* out) {
    *out << c.name;
}

class CueFromDialogTest : public OpenDialogScenario,
                          public ::testing::WithParamInterface<CueCase> {};

// A dialog does not minimise: Notepad drops and comes back, and the dialog
// that was in front takes the keys again.
TEST_P(CueFromDialogTest, NotepadDropsAndComesBack_AndTheDialogHasTheKeysAgain) {
    const CueCase& c = GetParam();
    sim::setForegroundPolicy(c.policy);
    if (c.from == CueFrom::TwoListedWindows) sim::destroyWindow(explorer);
    startWith(notepad);
    const HWND popup = openPopup(c.popup);
    cycle();

    doubleAltTab();
    letSwitchLand();
    EXPECT_EQ(cuesShownOn(notepad), 1);
    EXPECT_EQ(front(), popup);
    EXPECT_FALSE(IsIconic(notepad));
    EXPECT_EQ(typeALetter(), popup);
}

INSTANTIATE_TEST_SUITE_P(
    Cues, CueFromDialogTest,
    ::testing::Values(CueCase{"TwoWindowsSaveAs", CueFrom::TwoListedWindows, Popup::SaveAs},
                      CueCase{"TwoWindowsFindBox", CueFrom::TwoListedWindows, Popup::FindBox},
                      CueCase{"NoChainSaveAs", CueFrom::DoublePressWithNoChain, Popup::SaveAs},
                      CueCase{"NoChainFindBox", CueFrom::DoublePressWithNoChain, Popup::FindBox},
                      CueCase{"TwoWindowsSaveAsUnderWinesAnswers", CueFrom::TwoListedWindows,
                              Popup::SaveAs, kWine},
                      CueCase{"NoChainFindBoxUnderWinesAnswers", CueFrom::DoublePressWithNoChain,
                              Popup::FindBox, kWine}),
    [](const ::testing::TestParamInfo<CueCase>& info) { return info.param.name; });

}  // namespace
