// Programs that run elevated (Task Manager for an administrator, installers,
// Registry Editor, or Notepad started "as administrator") run at a higher
// integrity than this program, and some processes grant it no access at all.
// Their windows switch like any other.
#include <vector>

#include "engine/engine_scenario.h"

namespace {

std::vector<HWND> handlesOf(const std::vector<WindowEntry>& list) {
    std::vector<HWND> handles;
    for (const WindowEntry& entry : list) handles.push_back(entry.handle);
    return handles;
}

class ElevatedProgramTest : public EngineScenario {
protected:
    void SetUp() override {
        EngineScenario::SetUp();
        paint = openPaint();
        explorer = openExplorer();
    }

    HWND openWindowOf(const std::wstring& imagePath, const std::wstring& title, bool elevated,
                      bool openable) {
        sim::ProcessSpec process;
        process.imagePath = imagePath;
        process.elevated = elevated;
        process.openable = openable;
        sim::WindowSpec window{title};
        window.processId = sim::addProcess(process);
        return sim::addWindow(window);
    }

    HWND paint = nullptr;
    HWND explorer = nullptr;
};

// Notepad's rule puts Paint before File Explorer, which is above it in
// z-order; without its name Notepad would follow the z-order and be taken for
// a program the demo does not know.
TEST_F(ElevatedProgramTest, ElevatedNotepad_FollowsNotepadsRule_WithoutTheNonDemoNotice) {
    const HWND notepad =
        openWindowOf(kNotepadPath, L"Untitled - Notepad", /*elevated=*/true, /*openable=*/true);
    startWith(notepad);

    EXPECT_EQ(handlesOf(loop.candidateList), (std::vector<HWND>{paint, explorer}));
    EXPECT_TRUE(boxesWithFlags(kNoticeFlags).empty());
    altTab();
    letSwitchLand();
    EXPECT_EQ(front(), paint);
}

// Paint's rule names File Explorer first: an elevated File Explorer window
// is found by its name as well.
TEST_F(ElevatedProgramTest, ElevatedExplorerWindow_IsTheCandidatePaintsRuleNames) {
    const HWND elevatedExplorer =
        openWindowOf(kExplorerPath, L"Documents", /*elevated=*/true, /*openable=*/true);
    const HWND notepad = openNotepad();
    sim::destroyWindow(explorer);
    startWith(paint);

    EXPECT_EQ(handlesOf(loop.candidateList), (std::vector<HWND>{elevatedExplorer, notepad}));
}

// A process that grants nothing (a service of the system, a program of
// another account) gives no name: its window is a program without rules,
// the notice says so once, and switching from it works.
TEST_F(ElevatedProgramTest, ProgramThatRefusesEveryAccess_IsUnknown_AndAltTabStillSwitches) {
    const HWND guarded = openWindowOf(L"C:\\Windows\\System32\\guarded.exe", L"Guarded",
                                      /*elevated=*/false, /*openable=*/false);
    openNotepad();
    startWith(guarded);

    EXPECT_EQ(boxesWithFlags(kNoticeFlags).size(), 1u);
    altTab();
    letSwitchLand();
    EXPECT_NE(front(), guarded);
    EXPECT_EQ(output.err(), "");
}

}  // namespace
