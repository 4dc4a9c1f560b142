// Activation beside a program that does not answer: the main thread asks
// nothing that waits for it (the desktop fails the test at once if it does).
#include "windows/activation.h"

#include <vector>

#include "support/desktop_test.h"

namespace {

using UnresponsiveActivationTest = DesktopTest;

// A request made while attached to the hung window's thread would wait for
// it: once the system calls that window hung, the attempt is left out and
// the target flashes.
TEST_F(UnresponsiveActivationTest, HungWindowInFront_AllRefused_NoAttachment_TheTargetFlashes) {
    const HWND target = sim::addAppWindow(L"Target", L"C:\\Apps\\target.exe");
    const HWND hung = sim::addAppWindow(L"Busy", L"C:\\Apps\\busy.exe");
    sim::clickWindow(hung);
    sim::stopAnswering(hung);
    sim::advance(6 * kSeconds);
    ASSERT_TRUE(IsHungAppWindow(hung));
    sim::setForegroundPolicy(sim::ForegroundPolicy::Refuse);

    EXPECT_EQ(activateWindow(target), 0);

    EXPECT_EQ(sim::foregroundRequests().size(), 3u);
    EXPECT_TRUE(sim::attachCalls().empty());
    EXPECT_EQ(sim::flashedWindows(), std::vector<HWND>{target});
    EXPECT_TRUE(sim::hungWaits().empty());
}

// A program that answers keeps the last attempt: no change for it.
TEST_F(UnresponsiveActivationTest, AnsweringWindowInFront_TheAttachedAttemptStillWins) {
    const HWND target = sim::addAppWindow(L"Target", L"C:\\Apps\\target.exe");
    const HWND busy = sim::addAppWindow(L"Busy", L"C:\\Apps\\busy.exe");
    sim::clickWindow(busy);
    sim::stopAnswering(busy);
    sim::advance(6 * kSeconds);
    sim::answerAgain(busy);
    sim::setForegroundPolicy(sim::ForegroundPolicy::GrantWhileAttached);

    EXPECT_EQ(activateWindow(target), 1);
    EXPECT_EQ(sim::attachCalls().size(), 2u);
    EXPECT_EQ(GetForegroundWindow(), target);
}

// Another program's minimised window has its restore posted; a window of
// our own thread is restored by ShowWindow, as before.
TEST_F(UnresponsiveActivationTest, MinimisedTarget_RestorePostedForAnotherThread_DirectForOurs) {
    sim::WindowSpec desc{L"Hung and minimised"};
    desc.minimised = true;
    const HWND theirs = sim::addWindow(desc);
    sim::stopAnswering(theirs);
    const HWND ours = openOwnTestWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_MINIMIZE);
    ShowWindow(ours, SW_MINIMIZE);
    const size_t showsBefore = sim::showCalls().size();

    activateWindow(theirs);
    activateWindow(ours);

    const std::vector<sim::ShowCall> shows = sim::showCalls();
    ASSERT_EQ(shows.size(), showsBefore + 2);
    EXPECT_EQ(shows[showsBefore].window, theirs);
    EXPECT_TRUE(shows[showsBefore].async);
    EXPECT_EQ(shows[showsBefore + 1].window, ours);
    EXPECT_FALSE(shows[showsBefore + 1].async);
    EXPECT_TRUE(IsIconic(theirs)) << "restored once its program answers";
    EXPECT_FALSE(IsIconic(ours));
    sim::answerAgain(theirs);
    EXPECT_FALSE(IsIconic(theirs));
}

}  // namespace
