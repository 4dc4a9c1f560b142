// A program started at logon may ask for the session's lock and unlock
// notices before the session's services run, and is refused
// (RPC_S_INVALID_BINDING). It asks again once the services say they are
// ready, or after a while where the system has no such word, so that an
// unlock later in the run still brings a hook that Windows took away back.
#include <regex>
#include <string>

#include "app/purchase_prompts.h"
#include "app/tray.h"
#include "base/app_globals.h"
#include "engine/switch_loop.h"
#include "hook/switch_signals.h"
#include "support/demo_app_paths.h"
#include "support/desktop_test.h"
#include "support/log_lines.h"

namespace {

constexpr wchar_t kServicesReady[] = L"Global\\TermSrvReadyEvent";
constexpr DWORD kInvalidBinding = RPC_S_INVALID_BINDING;

// The listener has made `attempts` registrations and waits again.
bool listenerWaitsAfter(int attempts) {
    return waitUntil([attempts] {
        const HWND watch = sim::findOwnWindow(L"VelmoraShellWatch");
        return watch != nullptr && sim::sessionRegistrationAttempts() == attempts &&
               sim::windowThreadIdle(watch);
    });
}

class SessionNoticesTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        appInstance = sim::moduleHandle();
        notepad = sim::addAppWindow(L"Untitled - Notepad", kNotepadPath);
        paint = sim::addAppWindow(L"Untitled - Paint", kPaintPath);
    }

    // The program's tray, its listener and its hook, as start-up leaves them.
    void start() {
        createTrayIcon(nullptr);
        sim::clickWindow(notepad);
        setUpSwitchLoop(loop, showIdlePrompts);
        ASSERT_TRUE(waitUntil([] { return sim::installedHooks() > 0 && sim::hookThreadsIdle(); }));
        firstHook = sim::installedHookHandles().front();
        runSwitchCycle(loop);
    }

    // Windows took the hook away; the session is locked and unlocked.
    bool unlockBringsTheHookBack() {
        sim::takeHooksAway();
        sim::lockSession();
        sim::unlockSession();
        return waitUntil([this] {
            return sim::installedHooks() == 1 && sim::installedHookHandles().front() != firstHook &&
                   sim::hookThreadsIdle();
        });
    }

    bool altTabSwitches() {
        sim::pressKey(VK_MENU, true);
        const bool swallowed = sim::pressKey(VK_TAB, true);
        sim::pressKey(VK_TAB, false);
        sim::pressKey(VK_MENU, false);
        for (int i = 0; i < 100 && switchSignals.switchPending.load() != 0; ++i) {
            runSwitchCycle(loop);
        }
        return swallowed && GetForegroundWindow() == paint;
    }

    SwitchLoopState loop;
    CapturedOutput output;
    HWND notepad = nullptr;
    HWND paint = nullptr;
    HHOOK firstHook = nullptr;
};

// How the session's services come to run: they set their ready event, or,
// where the system has none, time passes.
struct ServicesCase {
    const char* name;
    bool readyEvent;
    void (*comeUp)();
};

void PrintTo(const ServicesCase& c, std::ostream* os) {
    *os << c.name;
}

class ServicesStartLate : public SessionNoticesTest,
                          public ::testing::WithParamInterface<ServicesCase> {};

TEST_P(ServicesStartLate, FirstRegistrationRefused_TheSecondIsMade_AndAnUnlockRenewsTheHook) {
    const ServicesCase& c = GetParam();
    if (c.readyEvent) {
        sim::setNamedEvent(kServicesReady, false);
    } else {
        sim::removeNamedEvent(kServicesReady);
    }
    sim::refuseSessionNotifications(1, kInvalidBinding);
    start();
    ASSERT_TRUE(listenerWaitsAfter(1));
    EXPECT_EQ(sim::sessionNotificationWindows(), 0);

    c.comeUp();

    ASSERT_TRUE(waitUntil([] { return sim::sessionNotificationWindows() == 1; }))
        << "the registration was not made again";
    ASSERT_TRUE(listenerWaitsAfter(2));
    EXPECT_EQ(sim::openEventHandles(), 0);
    EXPECT_NE(output.out().find("The session's lock and unlock notices were registered at try 2 "
                                "(the first failed with error 1702)."),
              std::string::npos)
        << output.out();
    EXPECT_EQ(output.err(), "");
    ASSERT_TRUE(unlockBringsTheHookBack());
    EXPECT_TRUE(altTabSwitches());
}

INSTANTIATE_TEST_SUITE_P(
    Logon, ServicesStartLate,
    ::testing::Values(ServicesCase{"ReadyEventSet", true,
                                   [] { sim::setNamedEvent(kServicesReady, true); }},
                      ServicesCase{"NoReadyEvent_FiveSecondsPass", false,
                                   [] {
                                       sim::advance(4 * kSeconds);
                                       EXPECT_TRUE(listenerWaitsAfter(1))
                                           << "tried again before its time";
                                       sim::advance(1 * kSeconds);
                                   }}),
    [](const ::testing::TestParamInfo<ServicesCase>& info) {
        return std::string(info.param.name);
    });

// The registration keeps failing: twelve tries five seconds apart, then one
// line on standard error, and no more tries however long the run. The resume
// notice, which needs no registration, still brings the hook back.
TEST_F(SessionNoticesTest, RegistrationRefusedForGood_TriedTwelveTimes_ThenOneLine) {
    sim::removeNamedEvent(kServicesReady);
    sim::refuseSessionNotifications(1000, kInvalidBinding);
    start();
    ASSERT_TRUE(listenerWaitsAfter(1));
    for (int attempts = 2; attempts <= 12; ++attempts) {
        sim::advance(5 * kSeconds);
        ASSERT_TRUE(listenerWaitsAfter(attempts));
    }
    sim::advance(60 * kSeconds);
    EXPECT_TRUE(listenerWaitsAfter(12)) << "tried again after giving up";
    EXPECT_EQ(sim::sessionNotificationWindows(), 0);
    const std::string err = output.err();
    std::smatch line;
    ASSERT_TRUE(std::regex_match(err, line, kStampedLine)) << "not one stamped line: " << err;
    EXPECT_EQ(line[2].str(),
              "The session's lock and unlock notices could not be registered (error 1702 at try "
              "12); the keyboard hook is put back after a resume only.");
    sim::takeHooksAway();
    sim::resumeFromSleep(true);
    EXPECT_TRUE(waitUntil([] { return sim::installedHooks() == 1; }));
}

// A system whose wtsapi32.dll is missing (or lacks the call): no session
// notices and no tries, no line, and nothing else changes.
TEST_F(SessionNoticesTest, WithoutTheSessionModule_NoNoticesAreAskedFor_AndResumeStillWorks) {
    sim::addFile(L"C:\\Program Files\\Velmora\\wtsapi32.dll");
    sim::removeFile(L"C:\\Windows\\System32\\wtsapi32.dll");
    start();
    ASSERT_TRUE(listenerWaitsAfter(0));
    EXPECT_EQ(sim::sessionNotificationWindows(), 0);
    for (const std::wstring& loaded : sim::loadedLibraries()) {
        EXPECT_EQ(loaded.rfind(L"C:\\Windows\\System32\\", 0), 0u) << narrow(loaded);
    }
    EXPECT_EQ(output.err(), "");
    sim::takeHooksAway();
    sim::resumeFromSleep(true);
    EXPECT_TRUE(waitUntil([this] {
        return sim::installedHooks() == 1 && sim::installedHookHandles().front() != firstHook;
    }));
    EXPECT_TRUE(altTabSwitches());
}

}  // namespace
