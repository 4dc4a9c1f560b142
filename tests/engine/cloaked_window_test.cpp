// Store apps that the system has launched or suspended in the background keep
// a frame window that user32 calls visible but that the window manager keeps
// off the screen (cloaked). Alt+Tab never brings one forward: nothing would
// come into view.
#include <algorithm>
#include <vector>

#include "engine/engine_scenario.h"

namespace {

constexpr wchar_t kFrameHostPath[] = L"C:\\Windows\\System32\\ApplicationFrameHost.exe";

class CloakedStoreAppScenario : public DemoAppsScenario {
protected:
    void SetUp() override {
        DemoAppsScenario::SetUp();
        sim::WindowSpec frame{L"Settings", L"ApplicationFrameWindow"};
        frame.imagePath = kFrameHostPath;
        settings = sim::addWindow(frame);
        sim::cloakWindow(settings, sim::Cloaker::Shell);
        // A program without rules: its candidates follow the z-order, where
        // the Settings frame is first.
        report = sim::addAppWindow(L"Report - Writer", L"C:\\Apps\\writer.exe");
    }

    static std::vector<HWND> handlesOf(const std::vector<WindowEntry>& list) {
        std::vector<HWND> handles;
        for (const WindowEntry& entry : list) handles.push_back(entry.handle);
        return handles;
    }
    static bool holds(const std::vector<WindowEntry>& list, HWND window) {
        return std::any_of(list.begin(), list.end(),
                           [window](const WindowEntry& entry) { return entry.handle == window; });
    }

    HWND settings = nullptr;
    HWND report = nullptr;
};

TEST_F(CloakedStoreAppScenario, SuspendedStoreApp_IsNeverACandidate_AltTabGoesToTheNextWindow) {
    startWith(report);
    EXPECT_FALSE(holds(loop.windowList, settings));
    EXPECT_FALSE(holds(loop.candidateList, settings));
    altTab();
    letSwitchLand();
    EXPECT_EQ(front(), explorer) << "the window below the cloaked Settings frame";
}

TEST_F(CloakedStoreAppScenario, StoreAppUncloaked_IsACandidateAgainAtTheNextRefresh) {
    startWith(report);
    ASSERT_FALSE(holds(loop.candidateList, settings));
    sim::uncloakWindow(settings, sim::Cloaker::Shell);
    click(notepad);
    click(report);
    // No rule for the report's program: the other windows in z-order.
    EXPECT_EQ(handlesOf(loop.candidateList),
              (std::vector<HWND>{notepad, settings, explorer, paint}));
}

// Where the cloaked state cannot be asked (no window manager, as under Wine)
// every window counts as shown, as it did before the question was asked.
TEST_F(CloakedStoreAppScenario, WithoutTheWindowManager_TheFrameStaysACandidate) {
    sim::setWindowManagerPresent(false);
    startWith(report);
    EXPECT_TRUE(holds(loop.candidateList, settings));
    altTab();
    letSwitchLand();
    EXPECT_EQ(front(), settings);
}

}  // namespace
