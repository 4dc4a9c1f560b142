// ShowWindowAsync posts the show to the window's thread: it is carried out
// when that thread takes its messages, never while the caller is still in
// the call. The simulated desktop's other programs take theirs whenever a
// thread of ours waits, when time passes, before the user's next input, and
// when a test lets them answer; a program that stops answering takes them
// when it answers again.
#include "platform/win32.h"
#include "support/desktop_test.h"

#include <functional>
#include <ostream>
#include <thread>

namespace {

struct Moment {
    const char* name;
    std::function<void()> happens;
    bool carriedOut;
};

void PrintTo(const Moment& moment, std::ostream* os) {
    *os << moment.name;
}

class SimPostedShowsTest : public DesktopTest, public ::testing::WithParamInterface<Moment> {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        sim::setForegroundPolicy(sim::ForegroundPolicy::WindowsRules);
        paint = sim::addAppWindow(L"Untitled - Paint", L"C:\\Windows\\System32\\mspaint.exe");
        notepad = sim::addAppWindow(L"Untitled - Notepad", L"C:\\Windows\\System32\\notepad.exe");
        sim::clickWindow(notepad);
    }
    HWND paint = nullptr;
    HWND notepad = nullptr;
};

const Moment moments[] = {
    {"nothing else happens", [] {}, false},
    {"the caller asks about windows and the foreground",
     [] {
         GetForegroundWindow();
         EnumWindows([](HWND, LPARAM) -> BOOL { return TRUE; }, 0);
     },
     false},
    {"the caller sends key events of its own",
     [] {
         keybd_event(VK_CONTROL, 0, 0, 0);
         keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
     },
     false},
    {"the caller sleeps", [] { Sleep(1); }, true},
    {"the caller waits for messages",
     [] { MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT); }, true},
    {"time passes", [] { sim::advance(kMs); }, true},
    {"the user presses a key", [] { sim::tapKey('A'); }, true},
    {"the test lets the programs answer", [] { sim::letProgramsAnswer(); }, true},
};

TEST_P(SimPostedShowsTest, AShowPostedToAnotherProgram_IsCarriedOutWhenItsThreadRuns) {
    ASSERT_TRUE(ShowWindowAsync(notepad, SW_MINIMIZE));
    EXPECT_FALSE(IsIconic(notepad)) << "carried out while the caller was in the call";
    EXPECT_EQ(sim::pendingShows(), 1u);
    GetParam().happens();
    EXPECT_EQ(IsIconic(notepad) != FALSE, GetParam().carriedOut);
    EXPECT_EQ(GetForegroundWindow(), GetParam().carriedOut ? paint : notepad);
    EXPECT_EQ(sim::pendingShows(), GetParam().carriedOut ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Moments, SimPostedShowsTest, ::testing::ValuesIn(moments));

class SimPostedShowsOrderTest : public SimPostedShowsTest {};

TEST_F(SimPostedShowsOrderTest, PostedShows_AreCarriedOutInTheOrderPosted) {
    ShowWindowAsync(notepad, SW_MINIMIZE);
    ShowWindowAsync(notepad, SW_RESTORE);
    ShowWindowAsync(notepad, SW_HIDE);
    sim::letProgramsAnswer();
    EXPECT_FALSE(IsIconic(notepad));
    EXPECT_FALSE(IsWindowVisible(notepad));
}

TEST_F(SimPostedShowsOrderTest, ProgramThatDoesNotAnswer_TakesItsShowsOnlyWhenItAnswersAgain) {
    sim::stopAnswering(notepad);
    ShowWindowAsync(notepad, SW_MINIMIZE);
    Sleep(1);
    sim::letProgramsAnswer();
    EXPECT_FALSE(IsIconic(notepad));
    sim::answerAgain(notepad);
    EXPECT_TRUE(IsIconic(notepad));
}

TEST_F(SimPostedShowsOrderTest,
       ShowPostedToAWindowOfAnotherThreadOfOurs_WaitsUntilThatThreadWaits) {
    HWND own = openOwnTestWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    std::thread other([&] {
        ShowWindowAsync(own, SW_MINIMIZE);
        Sleep(1);  // the other thread waits: the window's own thread has not
    });
    other.join();
    sim::letProgramsAnswer();
    EXPECT_FALSE(IsIconic(own)) << "only the window's own thread carries it out";
    Sleep(1);
    EXPECT_TRUE(IsIconic(own));
}

TEST_F(SimPostedShowsOrderTest, RestoreCarriedOutLater_ActivatesOnlyOnTheTermsOfThatMoment) {
    ShowWindow(paint, SW_MINIMIZE);
    keybd_event(VK_CONTROL, 0, 0, 0);  // leave for the restore
    keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
    ShowWindowAsync(paint, SW_RESTORE);
    sim::letProgramsAnswer();
    EXPECT_FALSE(IsIconic(paint));
    EXPECT_EQ(GetForegroundWindow(), paint);
    ShowWindow(paint, SW_MINIMIZE);
    keybd_event(VK_CONTROL, 0, 0, 0);
    keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
    ShowWindowAsync(paint, SW_RESTORE);
    SetForegroundWindow(notepad);  // a request uses the leave up before Paint's thread runs
    sim::letProgramsAnswer();
    EXPECT_FALSE(IsIconic(paint));
    EXPECT_EQ(GetForegroundWindow(), notepad) << "restored behind the window in front";
}

}  // namespace
