// Alt+Tab from a program's dialog or box goes as from the program: its rule,
// its candidates and what was learned for it, and never to the program
// itself, whose window the dialog has disabled.
#include <ostream>

#include "engine/engine_scenario.h"

namespace {

constexpr wchar_t kWriterPath[] = L"C:\\Apps\\writer.exe";

class PressFromDialogTest : public DemoAppsScenario {
protected:
    void SetUp() override {
        DemoAppsScenario::SetUp();
        sim::setForegroundPolicy(sim::ForegroundPolicy::WindowsRules);
    }
};

// A program without a rule ranks the windows in z-order, and its own main
// window stands right below its dialog: taken as a window of its own, the
// dialog's first candidate would be the program it belongs to.
TEST_F(PressFromDialogTest, ModalWindowOfAnotherClass_AltTabGoesToTheNextProgram) {
    const HWND writer = sim::addAppWindow(L"Report - Writer", kWriterPath);
    startWith(writer);
    const HWND options = sim::openModalDialog(writer, L"Options", L"Qt5QWindowIcon");
    cycle();
    ASSERT_EQ(front(), options);

    EXPECT_EQ(press(), explorer) << "the window below the writer's in z-order";
    EXPECT_EQ(sim::keyboardFocus(), explorer);
}

// File Explorer was refreshed last, and its rule names Notepad first; the
// user then clicks Notepad's Save As, which Notepad's own rule leaves for
// Paint.
TEST_F(PressFromDialogTest, SaveAsReachedWhileAnotherWindowWasRefreshedLast_GoesByItsProgramsRule) {
    startWith(notepad);
    const HWND saveAs = sim::openModalDialog(notepad, L"Save As");
    cycle();
    click(explorer);
    click(saveAs);
    ASSERT_EQ(front(), saveAs);

    EXPECT_EQ(press(), paint) << "Notepad's rule names Paint first";
}

// The Save As reached from Notepad itself already went by Notepad's lists;
// so it does still.
TEST_F(PressFromDialogTest, SaveAsOpenedFromItsProgram_GoesByItsProgramsRule) {
    startWith(notepad);
    sim::openModalDialog(notepad, L"Save As");
    cycle();
    EXPECT_EQ(press(), paint);
}

// Two windows listed: the program of the dialog and one other. One Alt+Tab
// brings the other; the program's own window is never a target.
TEST_F(PressFromDialogTest, TwoProgramsListed_AltTabFromTheDialogBringsTheOther) {
    sim::destroyWindow(explorer);
    startWith(notepad);
    sim::openModalDialog(notepad, L"Save As");
    cycle();
    EXPECT_EQ(press(), paint);
    for (const sim::ForegroundRequest& request : sim::foregroundRequests()) {
        EXPECT_NE(request.window, notepad) << "the dialog's own program was asked to come forward";
    }
}

// ---- What a correction from a dialog teaches ------------------------------------

// Notepad's Save As up: Alt+Tab goes to Paint by Notepad's rule, and a quick
// second Tab moves on to File Explorer and teaches Notepad.
class LessonFromDialogTest : public PressFromDialogTest {
protected:
    void SetUp() override {
        PressFromDialogTest::SetUp();
        writer = sim::addAppWindow(L"Report - Writer", kWriterPath);
        startWith(notepad);
        notepadSaveAs = sim::openModalDialog(notepad, L"Save As");
        cycle();
        ASSERT_EQ(press(), paint);
        ASSERT_EQ(doublePress(), explorer);
    }

    HWND writer = nullptr;
    HWND notepadSaveAs = nullptr;
};

TEST_F(LessonFromDialogTest, TaughtFromTheSaveAs_IsUsedFromTheProgram) {
    sim::closeDialog(notepadSaveAs);
    click(notepad);
    EXPECT_EQ(press(), explorer) << "Notepad's rule names Paint first; File Explorer was taught";
}

TEST_F(LessonFromDialogTest, TaughtFromTheSaveAs_IsUsedFromTheSaveAs) {
    click(notepadSaveAs);
    EXPECT_EQ(press(), explorer);
}

// Paint's Save As has the same title; its program is another. What a
// correction from it teaches is Paint's, and Notepad keeps its lesson.
TEST_F(LessonFromDialogTest, AnotherProgramsSaveAs_LearnsForItsOwnProgram) {
    click(paint);
    const HWND paintSaveAs = sim::openModalDialog(paint, L"Save As");
    cycle();
    ASSERT_EQ(press(), explorer) << "Paint's rule names File Explorer first";
    ASSERT_EQ(doublePress(), notepadSaveAs) << "then Notepad, which brings its Save As";
    click(paintSaveAs);
    EXPECT_EQ(press(), notepadSaveAs) << "Paint learned Notepad";

    click(notepadSaveAs);
    EXPECT_EQ(press(), explorer) << "Notepad still goes to what it was taught";
}

// ---- Windows the press goes on from as from the window refreshed last ------------

enum class Place { UnownedDialogBox, DialogOfAHiddenOwner, Taskbar };

struct PlaceCase {
    const char* name;
    Place place;
};

void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << c.name;
}

class PlaceOfNoListedWindowTest : public PressFromDialogTest,
                                  public ::testing::WithParamInterface<PlaceCase> {
protected:
    // An installer whose only window is a dialog box, a dialog that its
    // program owns by a hidden window, or the taskbar.
    HWND open(Place place) {
        sim::WindowSpec desc{L"Setup", L"#32770"};
        desc.style = WS_VISIBLE | WS_POPUP | WS_CAPTION;
        desc.processId = sim::addProcess(L"C:\\Apps\\installer.exe");
        if (place == Place::DialogOfAHiddenOwner) {
            sim::WindowSpec hidden{L"Installer", L"SimWindow"};
            hidden.style = WS_OVERLAPPEDWINDOW;
            hidden.processId = desc.processId;
            desc.owner = sim::addWindow(hidden);
        }
        if (place == Place::Taskbar) {
            desc = sim::WindowSpec{L"", L"Shell_TrayWnd"};
            desc.processId = sim::addProcess(kExplorerPath);
        }
        return sim::addWindow(desc);
    }
};

TEST_P(PlaceOfNoListedWindowTest, AltTabGoesOnAsFromTheWindowRefreshedLast) {
    startWith(notepad);
    const HWND place = open(GetParam().place);
    click(place);
    ASSERT_EQ(front(), place);
    EXPECT_EQ(press(), paint) << "Notepad's rule names Paint first";
}

INSTANTIATE_TEST_SUITE_P(
    Places, PlaceOfNoListedWindowTest,
    ::testing::Values(PlaceCase{"UnownedDialogBox", Place::UnownedDialogBox},
                      PlaceCase{"DialogOfAHiddenOwner", Place::DialogOfAHiddenOwner},
                      PlaceCase{"Taskbar", Place::Taskbar}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return info.param.name; });

// Two Notepads of one title: the Find box of the second arrives as the
// second, although the first was refreshed last under the same title.
TEST_F(PressFromDialogTest, FindBoxOfASecondNotepadOfTheSameTitle_GoesAsFromThatNotepad) {
    sim::destroyWindow(paint);
    sim::destroyWindow(explorer);
    const HWND writer = sim::addAppWindow(L"Report - Writer", kWriterPath);
    const HWND second = openNotepad();
    startWith(writer);
    const HWND findBox = sim::openModelessBox(second, L"Find");
    cycle();
    click(notepad);
    click(findBox);
    ASSERT_EQ(front(), findBox);
    EXPECT_EQ(press(), notepad) << "the first Notepad, the second's first candidate in z-order";
}

}  // namespace
