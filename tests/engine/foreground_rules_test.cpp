// The system's own rules for who may move the foreground, as the switch loop
// meets them: a program in front that has locked the foreground, a key tap
// of ours that the user's own input has made stale, and an owner that the
// window manager keeps off the screen together with its owned windows.
#include <algorithm>
#include <ostream>
#include <vector>

#include "engine/engine_scenario.h"
#include "hook/switch_signals.h"

namespace {

using Policy = sim::ForegroundPolicy;

bool granted(const sim::ForegroundRequest& request) {
    return request.granted;
}

// The requests made from the given one on.
std::vector<sim::ForegroundRequest> requestsFrom(size_t first) {
    const std::vector<sim::ForegroundRequest> all = sim::foregroundRequests();
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(first, all.size())), all.end()};
}

// ---- A program in front that has locked the foreground --------------------------

// What reaches the switch after notepad's program has locked the foreground.
enum class After { Walkthrough, UserAltTab };

struct LockCase {
    const char* name;
    After after;
    bool lands;               // paint, the first candidate from notepad, comes forward
    bool frontHangs = false;  // notepad's program has stopped answering for 6 s
};

void PrintTo(const LockCase& c, std::ostream* out) {
    *out << c.name;
}

class LockedForegroundTest : public DemoAppsScenario,
                             public ::testing::WithParamInterface<LockCase> {};

// The lock holds against every measure of the activation: the target only
// flashes, and the window in front stays where it was. The user's own Alt
// lifts the lock, as the system does, and Alt+Tab then lands. A program in
// front that hangs is not attached to: the request while attached would wait
// for it, so the target flashes after three requests.
TEST_P(LockedForegroundTest, SwitchFromALockedForeground_FlashesTheTargetOrLands) {
    const LockCase& c = GetParam();
    sim::setForegroundPolicy(Policy::WindowsRules);
    startWith(notepad);
    sim::lockForegroundByFrontProgram();
    if (c.frontHangs) {
        sim::stopAnswering(notepad);
        sim::advance(6 * kSeconds);
    }
    const size_t first = foregroundRequestsSoFar();

    if (c.after == After::Walkthrough) {
        switchSignals.demoOrderRequested = 1;
        for (int i = 0; i < 100 && switchSignals.demoOrderRequested.load() != 0; ++i) cycle();
        EXPECT_EQ(switchSignals.demoOrderRequested.load(), 0)
            << "the walkthrough did not end where no switch came through";
    } else {
        press();
    }

    const std::vector<sim::ForegroundRequest> requests = requestsFrom(first);
    ASSERT_FALSE(requests.empty()) << "the switch asked for no window";
    for (const sim::ForegroundRequest& request : requests) EXPECT_EQ(request.window, paint);
    if (c.lands) {
        EXPECT_EQ(front(), paint);
        EXPECT_TRUE(sim::flashedWindows().empty());
        return;
    }
    EXPECT_EQ(front(), notepad) << "the locked window in front was moved";
    EXPECT_EQ(sim::flashedWindows(), std::vector<HWND>{paint});
    EXPECT_TRUE(std::none_of(requests.begin(), requests.end(), granted));
    if (c.frontHangs) {
        EXPECT_EQ(requests.size(), 3u) << "the request and two after key taps, none attached";
        EXPECT_TRUE(sim::attachCalls().empty());
    } else {
        EXPECT_EQ(requests.size(), 4u) << "the request, two after key taps, one attached";
    }
    EXPECT_FALSE(sim::inputAttached());
}

INSTANTIATE_TEST_SUITE_P(Cases, LockedForegroundTest,
                         ::testing::Values(LockCase{"the walkthrough from the locked window",
                                                    After::Walkthrough, false},
                                           LockCase{"the walkthrough from a locked window whose "
                                                    "program has stopped answering",
                                                    After::Walkthrough, false, true},
                                           LockCase{"the user's Alt+Tab, whose Alt lifts the lock",
                                                    After::UserAltTab, true}));

// ---- A key tap of ours, and the user's input after it ---------------------------

// What the user does after the double press's cue, whose key tap of ours is
// still unused.
enum class UserInput { None, TypesALetter, ClicksTheWindowInFront };

struct StaleTapCase {
    const char* name;
    UserInput input;
    bool firstRequestGranted;
};

void PrintTo(const StaleTapCase& c, std::ostream* out) {
    *out << c.name;
}

// Notepad and Paint only: a double press shows the cue on notepad, which
// minimises it and restores it after a key tap of ours.
class StaleKeyTapTest : public EngineScenario, public ::testing::WithParamInterface<StaleTapCase> {
protected:
    void SetUp() override {
        EngineScenario::SetUp();
        notepad = openNotepad();
        paint = openPaint();
        sim::setForegroundPolicy(Policy::WindowsRules);
    }
    HWND notepad = nullptr;
    HWND paint = nullptr;
};

// The restore of the cue leaves its key tap unused. Once the user has typed
// or clicked, that tap no longer counts as the last input: the walkthrough's
// switch is refused at its first request and wins with a key tap of its own.
TEST_P(StaleKeyTapTest, WalkthroughAfterTheCue_NeedsAKeyTapOfItsOwnOnceTheUserHasActed) {
    const StaleTapCase& c = GetParam();
    startWith(notepad);
    ASSERT_EQ(doublePress(), notepad);
    ASSERT_EQ(cuesShownOn(notepad), 1);
    if (c.input == UserInput::TypesALetter) sim::tapKey('A');
    if (c.input == UserInput::ClicksTheWindowInFront) sim::clickWindow(notepad);
    const size_t first = foregroundRequestsSoFar();
    const size_t keysBefore = sim::syntheticKeys().size();

    switchSignals.demoOrderRequested = 1;
    cycle();  // the step's pause, then its switch, dispatched in the same cycle
    switchSignals.demoOrderRequested = 0;

    EXPECT_EQ(front(), paint) << "the walkthrough's switch did not land";
    const std::vector<sim::ForegroundRequest> requests = requestsFrom(first);
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().granted, c.firstRequestGranted);
    const size_t keyEvents = sim::syntheticKeys().size() - keysBefore;
    EXPECT_EQ(keyEvents, c.firstRequestGranted ? 0u : 2u)
        << "a key tap of ours (down and up) before the second request";
    EXPECT_TRUE(sim::flashedWindows().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StaleKeyTapTest,
    ::testing::Values(StaleTapCase{"nothing in between: the cue's tap still counts",
                                   UserInput::None, true},
                      StaleTapCase{"the user typed a letter", UserInput::TypesALetter, false},
                      StaleTapCase{"the user clicked the window in front",
                                   UserInput::ClicksTheWindowInFront, false}));

// ---- What a user of Windows sees at a switch -------------------------------------

// How the switch is asked for, with another program's window in front.
enum class Ask { AltTab, AltTabFromTheDesktop, Walkthrough };

struct LadderStepCase {
    const char* name;
    Ask ask;
};

void PrintTo(const LadderStepCase& c, std::ostream* out) {
    *out << c.name;
}

class LadderStepTest : public DemoAppsScenario,
                       public ::testing::WithParamInterface<LadderStepCase> {
protected:
    // Alt+Tab at a person's pace: Alt is still held when the hook thread has
    // sent its mask, so the user's Alt key-up is the last input event.
    void altTabAtAPersonsPace() {
        sim::pressKey(VK_MENU, true);
        EXPECT_TRUE(sim::pressKey(VK_TAB, true));
        sim::pressKey(VK_TAB, false);
        waitForHookThread();
        sim::pressKey(VK_MENU, false);
        waitForHookThread();
        letSwitchLand();
    }
    // Our Ctrl key-downs among our key events from that one on.
    static int ctrlTapsFrom(size_t first) {
        const std::vector<sim::SyntheticKey> keys = sim::syntheticKeys();
        return static_cast<int>(std::count_if(keys.begin() + static_cast<std::ptrdiff_t>(first),
                                              keys.end(), [](const sim::SyntheticKey& key) {
                                                  return key.virtualKey == VK_CONTROL &&
                                                         (key.flags & KEYEVENTF_KEYUP) == 0;
                                              }));
    }
};

// Another program is in front and the user's input was the last: Windows
// refuses the plain request, and the request after our Ctrl tap wins. The
// window never flashes and our input is never attached.
TEST_P(LadderStepTest, SwitchFromAnotherProgram_IsRefusedAtFirst_AndLandsAfterOurCtrlTap) {
    const LadderStepCase& c = GetParam();
    sim::setForegroundPolicy(Policy::WindowsRules);
    startWith(notepad);
    if (c.ask == Ask::AltTabFromTheDesktop) {
        click(paint);
        click(openDesktopPart(L"", L"WorkerW"));
    }
    const HWND from = front();
    const size_t first = foregroundRequestsSoFar();
    const size_t keysBefore = sim::syntheticKeys().size();

    if (c.ask == Ask::Walkthrough) {
        switchSignals.demoOrderRequested = 1;
        for (int i = 0; i < 100 && front() == from; ++i) cycle();
        switchSignals.demoOrderRequested = 0;
    } else {
        altTabAtAPersonsPace();
    }

    EXPECT_EQ(front(), paint);
    const std::vector<sim::ForegroundRequest> requests = requestsFrom(first);
    ASSERT_EQ(requests.size(), 2u) << "the plain request, then one after our Ctrl tap";
    EXPECT_EQ(requests[0].window, paint);
    EXPECT_FALSE(requests[0].granted);
    EXPECT_EQ(requests[1].window, paint);
    EXPECT_TRUE(requests[1].granted);
    EXPECT_EQ(ctrlTapsFrom(keysBefore), 1);
    EXPECT_TRUE(sim::flashedWindows().empty());
    EXPECT_TRUE(sim::attachCalls().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LadderStepTest,
    ::testing::Values(LadderStepCase{"Alt+Tab from notepad", Ask::AltTab},
                      LadderStepCase{"Alt+Tab from the desktop's background back to paint",
                                     Ask::AltTabFromTheDesktop},
                      LadderStepCase{"the walkthrough's first step from notepad",
                                     Ask::Walkthrough}));

// ---- An owner that the window manager keeps off the screen ----------------------

using CloakedOwnerTest = DemoAppsScenario;

// A program's main window, cloaked by its program, and a window it owns that
// asks to be on the taskbar (WS_EX_APPWINDOW): neither comes into view, so
// neither is offered, and Alt+Tab goes on to the next window.
TEST_F(CloakedOwnerTest, CloakedOwner_ItsOwnedWindowIsNoTarget_AltTabGoesOn) {
    sim::setForegroundPolicy(Policy::WindowsRules);
    const HWND owner = sim::addAppWindow(L"Player", L"C:\\Apps\\player.exe");
    sim::WindowSpec ownedWindow;
    ownedWindow.title = L"Player - Now Playing";
    ownedWindow.exStyle = WS_EX_APPWINDOW;
    ownedWindow.owner = owner;
    GetWindowThreadProcessId(owner, &ownedWindow.processId);
    const HWND owned = sim::addWindow(ownedWindow);
    sim::cloakWindow(owner, sim::Cloaker::Program);
    const HWND report = sim::addAppWindow(L"Report - Writer", L"C:\\Apps\\writer.exe");
    DWORD cloaked = 0;
    ASSERT_EQ(DwmGetWindowAttribute(owned, DWMWA_CLOAKED, &cloaked, sizeof cloaked), S_OK);
    ASSERT_NE(cloaked, 0u) << "the owned window was not cloaked with its owner";

    startWith(report);
    for (const WindowEntry& entry : loop.candidateList) {
        EXPECT_NE(entry.handle, owner);
        EXPECT_NE(entry.handle, owned);
    }
    EXPECT_EQ(press(), explorer) << "the window below the player's in z-order";
}

}  // namespace
