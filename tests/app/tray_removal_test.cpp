// An icon taken away for good never comes back, whatever the shell-watch
// thread is doing when the main thread takes it away: the shell's "new
// taskbar" message races the removal on Exit.
//
// Rounds of the stress test: VELMORA_TRAY_STRESS_ROUNDS (default 300).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

#include "app/tray.h"
#include "base/app_globals.h"
#include "support/desktop_test.h"
#include "support/environment_numbers.h"

namespace {

constexpr long long kDefaultRounds = 300;

// The window that hears the shell has been made and has handled all it was sent.
bool shellWatchAtRest() {
    HWND watch = nullptr;
    return waitUntil([&watch] {
        return (watch = sim::findOwnWindow(L"VelmoraShellWatch")) != nullptr &&
               sim::windowThreadIdle(watch);
    });
}

// A one-way signal between two threads, waited for with a time limit.
class Signal {
public:
    void raise() {
        std::lock_guard<std::mutex> guard(mutex_);
        raised_ = true;
        changed_.notify_all();
    }
    bool waitFor(std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> guard(mutex_);
        return changed_.wait_for(guard, limit, [this] { return raised_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool raised_ = false;
};

class TrayRemovalTest : public DesktopTest {
protected:
    void TearDown() override {
        sim::delayNotifyIconAnswers(nullptr);
        DesktopTest::TearDown();
    }

    // The program's icon in a notification area that is then rebuilt: the
    // shell forgets the icon and announces its new taskbar.
    static void startTrayAndRestartShell() {
        appInstance = sim::moduleHandle();
        createTrayIcon(nullptr);
        ASSERT_TRUE(shellWatchAtRest());
        ASSERT_EQ(sim::trayIcons().size(), 1u);
        sim::restartShell();
    }
};

// The worst moment: the shell-watch thread has seen that the icon is not
// removed and asks the shell whether it still holds the icon; the main thread
// removes the icon before the shell answers. Without one lock around the
// check and the adding, the thread then adds the removed icon back.
TEST_F(TrayRemovalTest, IconRemovedWhileTheShellWatchIsPuttingItBack_StaysRemoved) {
    Signal asking;
    Signal removed;
    std::atomic<bool> first{true};
    sim::delayNotifyIconAnswers([&](DWORD command) {
        if (command != NIM_MODIFY || !first.exchange(false)) return;
        asking.raise();
        // Long enough for the removal to run, if it can run meanwhile.
        removed.waitFor(std::chrono::milliseconds(300));
    });
    startTrayAndRestartShell();
    ASSERT_TRUE(asking.waitFor(std::chrono::seconds(10)))
        << "the shell-watch thread never asked the shell about the icon";

    removeTrayIcon();
    removed.raise();

    ASSERT_TRUE(shellWatchAtRest());
    EXPECT_TRUE(sim::trayIcons().empty()) << "the removed icon came back";
}

// The taskbar's message and the removal at every interleaving that chance
// gives, under ThreadSanitizer in the host-tsan preset: the shell answers
// each call after a short random pause, and the main thread removes the icon
// after another.
TEST_F(TrayRemovalTest, TaskbarMessageRacingTheRemoval_NeverBringsTheIconBack) {
    const long long rounds =
        positiveCountFromEnvironment("VELMORA_TRAY_STRESS_ROUNDS", kDefaultRounds);
    std::mt19937 random(20261216);
    int iconsBack = 0;
    for (long long round = 0; round < rounds; ++round) {
        sim::reset();
        const unsigned shellPauseSeed = random();
        sim::delayNotifyIconAnswers([shellPauseSeed](DWORD) {
            thread_local std::minstd_rand pauses(shellPauseSeed);
            std::this_thread::sleep_for(std::chrono::microseconds(pauses() % 200));
        });
        startTrayAndRestartShell();
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 400));
        removeTrayIcon();
        ASSERT_TRUE(shellWatchAtRest()) << "round " << round;
        if (!sim::trayIcons().empty()) ++iconsBack;
        sim::delayNotifyIconAnswers(nullptr);
    }
    EXPECT_EQ(iconsBack, 0) << "of " << rounds << " rounds";
}

}  // namespace
