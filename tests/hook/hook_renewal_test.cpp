// Putting the keyboard hook back: a fresh hook goes in before the old one
// comes out, a refused one leaves the old one in place, and no Tab is lost or
// counted twice while it happens.
// Rounds of the stress test: VELMORA_RENEWAL_ROUNDS (default 20,000).
#include "hook/hook_handle.h"

#include "hook/keyboard_hook.h"
#include "hook/switch_signals.h"
#include "support/desktop_test.h"
#include "support/environment_numbers.h"

#include <atomic>
#include <thread>

namespace {

constexpr long long kDefaultRounds = 20'000;

class HookRenewalTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        front = sim::addAppWindow(L"Untitled - Notepad", L"C:\\Windows\\System32\\notepad.exe");
        sim::clickWindow(front);
    }

    void startHook() {
        startHookThread();
        ASSERT_TRUE(hookThreadReady());
        firstHook = sim::installedHookHandles().front();
    }

    // The renewal asked for has been carried out and the thread waits again.
    static bool renewalDone(HHOOK before) {
        return waitUntil([before] {
            const auto hooks = sim::installedHookHandles();
            return hooks.size() == 1 && hooks.front() != before && sim::hookThreadsIdle();
        });
    }

    // Alt held, Tab pressed `tabs` times, Alt released; how many the hook swallowed.
    static int altTab(int tabs) {
        int swallowed = 0;
        sim::pressKey(VK_LMENU, true);
        for (int i = 0; i < tabs; ++i) {
            if (sim::pressKey(VK_TAB, true)) ++swallowed;
            sim::pressKey(VK_TAB, false);
        }
        sim::pressKey(VK_LMENU, false);
        return swallowed;
    }

    HWND front = nullptr;
    HHOOK firstHook = nullptr;
    CapturedOutput output;
};

TEST_F(HookRenewalTest, HookPutBack_IsANewHook_InPlaceOfTheOld_AndItSaysSo) {
    startHook();
    requestKeyboardHookRenewal();
    ASSERT_TRUE(renewalDone(firstHook));
    EXPECT_EQ(altTab(1), 1);
    sim::tapKey('A');
    EXPECT_EQ(sim::lastChainedHook(), sim::installedHookHandles().front())
        << "events are passed on in the name of the hook in place";
    EXPECT_NE(output.out().find("The keyboard hook was put back."), std::string::npos);
}

TEST_F(HookRenewalTest, FreshHookRefused_KeepsTheOldOne_AndSaysSoOnStandardError) {
    startHook();
    sim::failHookInstallation(true);
    requestKeyboardHookRenewal();
    // The request waits in the hook thread's queue until the thread takes it:
    // idle again, the thread has carried it out (and written its line).
    ASSERT_TRUE(waitUntil([] { return sim::hookThreadsIdle(); }));
    EXPECT_NE(output.err().find("The keyboard hook could not be put back"), std::string::npos);
    EXPECT_EQ(sim::installedHookHandles(), std::vector<HHOOK>{firstHook});
    EXPECT_EQ(altTab(1), 1) << "Alt+Tab is still the program's";

    // Once the system takes hooks again, the next request puts one back.
    sim::failHookInstallation(false);
    requestKeyboardHookRenewal();
    EXPECT_TRUE(renewalDone(firstHook));
}

// It answers every key of the desktop within a time limit, on a busy machine too.
TEST_F(HookRenewalTest, HookThread_RunsAtTheHighestPriorityOfItsClass) {
    startHook();
    EXPECT_EQ(sim::hookThreadPriority(), THREAD_PRIORITY_HIGHEST);
}

TEST_F(HookRenewalTest, RequestBeforeTheHookThreadRuns_DoesNothing) {
    requestKeyboardHookRenewal();
    EXPECT_EQ(sim::installedHooks(), 0);
    startHook();
    EXPECT_EQ(sim::installedHooks(), 1);
}

// The moment of a renewal, held still: the fresh hook and the old one, the
// same procedure, both in the chain. The fresh one swallows each Tab, so the
// old one never sees it; what both see (Alt, letters) changes nothing twice.
TEST_F(HookRenewalTest, BothHooksInTheChainAtOnce_CountEachTabOnce) {
    startHook();
    const HHOOK second = SetWindowsHookExW(WH_KEYBOARD_LL, keyboardHookProc, nullptr, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(altTab(1), 1);
    EXPECT_EQ(switchSignals.pressCount.load(), 1);
    clearSwitchSignals();
    EXPECT_EQ(altTab(2), 2);
    EXPECT_EQ(switchSignals.pressCount.load(), 2);
    clearSwitchSignals();
    EXPECT_FALSE(sim::pressKey(VK_TAB, true)) << "a Tab without Alt passes through both";
    EXPECT_EQ(switchSignals.pressCount.load(), 0);
    UnhookWindowsHookEx(second);
}

// Renewals asked for again and again from another thread while the user
// presses Alt+Tab: every Tab is swallowed (there is never a moment without a
// hook) and counted once, and one hook is left at the end. Under
// ThreadSanitizer in the host-tsan preset.
TEST_F(HookRenewalTest, RenewalsWhileAltTabIsPressed_NeverLetATabThrough_NorCountItTwice) {
    startHook();
    const long long rounds = positiveCountFromEnvironment("VELMORA_RENEWAL_ROUNDS", kDefaultRounds);
    std::atomic<bool> done{false};
    std::thread notices([&done] {
        while (!done.load()) {
            requestKeyboardHookRenewal();
            std::this_thread::yield();
        }
    });
    long long letThrough = 0;
    long long miscounted = 0;
    for (long long round = 0; round < rounds; ++round) {
        if (altTab(1) != 1) ++letThrough;
        if (switchSignals.pressCount.load() != 1) ++miscounted;
        clearSwitchSignals();
    }
    done.store(true);
    notices.join();
    EXPECT_EQ(letThrough, 0) << "of " << rounds << " Alt+Tabs";
    EXPECT_EQ(miscounted, 0) << "of " << rounds << " Alt+Tabs";
    ASSERT_TRUE(waitUntil([] { return sim::hookThreadsIdle(); }));
    EXPECT_EQ(sim::installedHooks(), 1);
}

}  // namespace
