// Which window of a program takes the keys when the program comes forward:
// the popup the user left it in, asked of the system without waiting for the
// program, before any restore.
#include "windows/window_to_activate.h"

#include <ostream>

#include "support/desktop_test.h"

namespace {

// What Notepad has up, and what happened to it since.
enum class Up { Nothing, SaveAs, FindBox, ReplaceItOverSaveAs, FindBoxHidden, SaveAsAndFindBox };
// Applied after the popups are up, so each value changes a desktop on which they already exist.
enum class Since { Nothing, Minimised, OwnerActivatedByOtherMeans, UserBackInTheDocument };
enum class Expect { Notepad, SaveAs, FindBox, ReplaceIt };

// One row of the table: `up` is opened first, then `since` happens, and `expect` names the window
// that must be the answer. It is an enumerator and not a handle because the windows don't exist
// yet when the table is built.
struct ActivateCase {
    const char* name;
    Up up;
    Since since;
    Expect expect;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages in
// place of the raw bytes of the struct.
void PrintTo(const ActivateCase& c, std::ostream* out) {
    *out << c.name;
}

class NotepadPopupsTest : public DesktopTest {
protected:
    // Notepad in front, Paint behind it.
    void SetUp() override {
        DesktopTest::SetUp();
        sim::addAppWindow(L"Untitled - Paint", L"C:\\Windows\\System32\\mspaint.exe");
        notepad = sim::addAppWindow(L"Untitled - Notepad", L"C:\\Windows\\System32\\notepad.exe");
        sim::clickWindow(notepad);
    }

    // Sets only the handles of the windows it opens; the others stay null. Call it before `happen`
    // and `expected`, which work on what is open.
    void open(Up up) {
        switch (up) {
            case Up::Nothing:
                break;
            case Up::SaveAs:
                saveAs = sim::openModalDialog(notepad, L"Save As");
                break;
            case Up::FindBox:
                findBox = sim::openModelessBox(notepad, L"Find");
                break;
            case Up::ReplaceItOverSaveAs:
                saveAs = sim::openModalDialog(notepad, L"Save As");
                // Owned by the Save As box and not by Notepad, so the answer lies two steps down
                // the chain of owners: `notepad`, `saveAs`, `replaceIt`.
                replaceIt = sim::openMessageBox(saveAs, L"Confirm Save As");
                break;
            case Up::FindBoxHidden:
                findBox = sim::openModelessBox(notepad, L"Find");
                // The box still exists and Notepad still owns it; only its visibility rules it out
                // as the answer.
                sim::setVisible(findBox, false);
                break;
            case Up::SaveAsAndFindBox:
                // The find box goes up first, so Save As is the later of the two when the question
                // is asked.
                findBox = sim::openModelessBox(notepad, L"Find");
                saveAs = sim::openModalDialog(notepad, L"Save As");
                break;
        }
    }

    void happen(Since since) {
        switch (since) {
            case Since::Nothing:
                break;
            case Since::Minimised:
                sim::setMinimised(notepad, true);
                break;
            case Since::OwnerActivatedByOtherMeans:
                // Another switcher asked for Notepad's own window.
                sim::setForegroundPolicy(sim::ForegroundPolicy::Grant);
                // The policy is set to grant beforehand, so the request doesn't depend on the
                // foreground rules in force. It also counts as a foreground request, which the
                // test has to allow for.
                SetForegroundWindow(notepad);
                break;
            case Since::UserBackInTheDocument:
                // The find box stays open and visible here; what changes is that the user has
                // chosen the document over it.
                sim::clickWindow(notepad);
                break;
        }
    }

    // Turns the row's enumerator into the handle made in this run. A window that `open` didn't
    // create gives null, so a row must expect only what its `up` opens, or Notepad.
    HWND expected(Expect expect) const {
        switch (expect) {
            case Expect::Notepad:
                return notepad;
            case Expect::SaveAs:
                return saveAs;
            case Expect::FindBox:
                return findBox;
            case Expect::ReplaceIt:
                return replaceIt;
        }
        // Each enumerator returns above; this only gives the function a value on its last path.
        return nullptr;
    }

    HWND notepad = nullptr;
    HWND saveAs = nullptr;
    HWND findBox = nullptr;
    HWND replaceIt = nullptr;
};

// Adds the table's row to the fixture. Tests that need no row use `NotepadPopupsTest` directly.
class WindowToActivateTest : public NotepadPopupsTest,
                             public ::testing::WithParamInterface<ActivateCase> {};

TEST_P(WindowToActivateTest, ProgramComesForwardAsTheWindowTheUserLeftItIn) {
    const ActivateCase& c = GetParam();
    open(c.up);
    happen(c.since);
    // For `ReplaceItOfAMinimisedNotepad`, `open` sets `saveAs` and `replaceIt`, `happen` minimises
    // Notepad, and the answer for `notepad` must be `replaceIt`.
    EXPECT_EQ(windowToActivate(notepad), expected(c.expect));
    EXPECT_TRUE(sim::showCalls().empty()) << "the choice restores nothing";
    // In the exempt rows `happen` has itself called `SetForegroundWindow`, so the list can't be
    // empty there. In the others, a request could come only from the choice itself.
    EXPECT_TRUE(sim::foregroundRequests().empty() || c.since == Since::OwnerActivatedByOtherMeans);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowToActivateTest,
    ::testing::Values(
        ActivateCase{"NoPopup", Up::Nothing, Since::Nothing, Expect::Notepad},
        ActivateCase{"SaveAs", Up::SaveAs, Since::Nothing, Expect::SaveAs},
        ActivateCase{"FindBox", Up::FindBox, Since::Nothing, Expect::FindBox},
        ActivateCase{"ReplaceItOverSaveAs", Up::ReplaceItOverSaveAs, Since::Nothing,
                     Expect::ReplaceIt},
        ActivateCase{"SaveAsOverAFindBox", Up::SaveAsAndFindBox, Since::Nothing, Expect::SaveAs},
        ActivateCase{"FindBoxItsProgramHid", Up::FindBoxHidden, Since::Nothing, Expect::Notepad},
        ActivateCase{"SaveAsOfAMinimisedNotepad", Up::SaveAs, Since::Minimised, Expect::SaveAs},
        ActivateCase{"FindBoxOfAMinimisedNotepad", Up::FindBox, Since::Minimised, Expect::FindBox},
        ActivateCase{"ReplaceItOfAMinimisedNotepad", Up::ReplaceItOverSaveAs, Since::Minimised,
                     Expect::ReplaceIt},
        ActivateCase{"SaveAsAfterNotepadWasActivatedItself", Up::SaveAs,
                     Since::OwnerActivatedByOtherMeans, Expect::SaveAs},
        ActivateCase{"FindBoxAfterTheUserWentBackToTheDocument", Up::FindBox,
                     Since::UserBackInTheDocument, Expect::Notepad}),
    [](const ::testing::TestParamInfo<ActivateCase>& info) { return info.param.name; });

// A program that stops answering is asked nothing that waits for it (the
// fixture fails any call that would).
TEST_F(NotepadPopupsTest, ProgramThatStoppedAnswering_IsNotWaitedFor) {
    open(Up::SaveAs);
    // Comes after the box is opened, so the popup is already up when Notepad stops answering.
    sim::stopAnswering(notepad);
    EXPECT_EQ(windowToActivate(notepad), saveAs);
    EXPECT_TRUE(sim::hungWaits().empty());
}

// A listed window that closed is no window to activate: it stays the answer,
// and the activation then refuses it.
TEST_F(NotepadPopupsTest, ClosedWindow_IsItsOwnAnswer) {
    // `notepad` keeps the old handle value, and the test compares just that value: the answer is
    // the handle passed in, not null.
    sim::destroyWindow(notepad);
    EXPECT_EQ(windowToActivate(notepad), notepad);
}

}  // namespace
