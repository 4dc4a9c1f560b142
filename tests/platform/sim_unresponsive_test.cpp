// The simulated desktop's program that stops answering: a call that would
// wait for it is reported at once and does not hang the test.
#include <string>
#include <vector>

#include "support/desktop_test.h"

namespace {

class SimUnresponsiveTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        sim::reportHungWaits([this](const std::string& message) { reports.push_back(message); });
        window = sim::addAppWindow(L"Busy", L"C:\\Apps\\busy.exe");
        sim::stopAnswering(window);
    }

    std::vector<std::string> reports;
    HWND window = nullptr;
};

TEST_F(SimUnresponsiveTest, ShowWindowOnAHungWindow_IsReportedAtOnce_NamingTheCallAndTheWindow) {
    ShowWindow(window, SW_MINIMIZE);

    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind("ShowWindow waited on hung window ", 0), 0u) << reports[0];
    ASSERT_EQ(sim::hungWaits().size(), 1u);
    EXPECT_EQ(sim::hungWaits()[0].window, window);
    EXPECT_FALSE(IsIconic(window)) << "it takes effect when the program answers";
    sim::answerAgain(window);
    EXPECT_TRUE(IsIconic(window));
}

TEST_F(SimUnresponsiveTest, QueuedShows_LandInTheOrderGiven_AndOnlyForTheThreadThatAnswers) {
    const HWND other = sim::addAppWindow(L"Also busy", L"C:\\Apps\\other.exe");
    sim::stopAnswering(other);
    ShowWindowAsync(window, SW_MINIMIZE);
    ShowWindowAsync(other, SW_MINIMIZE);
    ShowWindowAsync(window, SW_RESTORE);

    sim::answerAgain(window);
    EXPECT_FALSE(IsIconic(window)) << "minimised, then restored";
    EXPECT_FALSE(IsIconic(other));
    EXPECT_EQ(sim::pendingShows(), 1u);
    EXPECT_TRUE(reports.empty());
}

TEST_F(SimUnresponsiveTest, ProgramThatEnds_TakesItsQueuedShowsAndItsHangWithIt) {
    ShowWindowAsync(window, SW_MINIMIZE);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);

    sim::endProcess(processId);
    EXPECT_EQ(sim::pendingShows(), 0u);
    EXPECT_EQ(IsHungAppWindow(window), FALSE);
}

}  // namespace
