// Message queues across real threads: waking a waiting thread, and a reset
// that ends a hook thread so it never survives into the next test.
#include "platform/clock.h"
#include "platform/win32.h"
#include "support/desktop_test.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class SimThreadsTest : public DesktopTest {};

std::atomic<int> hookCalls{0};

LRESULT CALLBACK countingHook(int code, WPARAM wParam, LPARAM lParam) {
    ++hookCalls;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(SimThreadsTest, GetMessage_WakesWhenAnotherThreadPosts) {
    std::atomic<DWORD> waiter{0};
    std::atomic<UINT> got{0};
    std::atomic<WPARAM> value{0};
    std::thread thread([&] {
        waiter = GetCurrentThreadId();
        MSG message{};
        while (GetMessageW(&message, nullptr, 0, 0)) {
            // The value first: the test reads it as soon as it sees the message.
            value = message.wParam;
            got = message.message;
        }
    });
    ASSERT_TRUE(waitUntil([] { return sim::threadsWaitingForMessages() == 1; }));
    EXPECT_TRUE(PostThreadMessageW(waiter, WM_USER + 5, 42, 0));
    EXPECT_TRUE(waitUntil([&] { return got == WM_USER + 5; }));
    EXPECT_EQ(value, 42u);
    EXPECT_TRUE(PostThreadMessageW(waiter, WM_QUIT, 0, 0));
    thread.join();
    EXPECT_EQ(sim::threadsWaitingForMessages(), 0);
}

TEST_F(SimThreadsTest, PostThreadMessage_ToAnUnknownThread_Fails) {
    EXPECT_FALSE(PostThreadMessageW(0x7FFFFFF0, WM_USER, 0, 0));
}

TEST_F(SimThreadsTest, Reset_EndsABlockedHookThread_AndRemovesItsHook) {
    hookCalls = 0;
    std::atomic<bool> leftLoop{false};
    std::thread hookThread([&] {
        HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, countingHook, GetModuleHandleW(nullptr), 0);
        MSG message{};
        while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
        leftLoop = true;
        UnhookWindowsHookEx(hook);
    });
    hookThread.detach();
    ASSERT_TRUE(waitUntil([] { return sim::threadsWaitingForMessages() == 1; }));
    sim::tapKey(VK_TAB);
    EXPECT_EQ(hookCalls, 2);

    sim::reset();
    EXPECT_TRUE(leftLoop);
    EXPECT_EQ(sim::installedHooks(), 0);
    EXPECT_EQ(sim::threadsWaitingForMessages(), 0);
    sim::tapKey(VK_TAB);
    EXPECT_EQ(hookCalls, 2);
}

TEST_F(SimThreadsTest, Reset_RemovesTheHookOfAThreadThatNeverUnhooks) {
    hookCalls = 0;
    std::thread hookThread([] {
        SetWindowsHookExW(WH_KEYBOARD_LL, countingHook, GetModuleHandleW(nullptr), 0);
        MSG message{};
        GetMessageW(&message, nullptr, 0, 0);
    });
    ASSERT_TRUE(waitUntil([] { return sim::threadsWaitingForMessages() == 1; }));
    sim::reset();
    hookThread.join();
    EXPECT_EQ(sim::installedHooks(), 0);
}

TEST_F(SimThreadsTest, Reset_EndsAHookThreadThatHasNotYetStartedWaiting) {
    std::atomic<bool> hooked{false};
    std::atomic<bool> leftLoop{false};
    std::thread hookThread([&] {
        HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, countingHook, GetModuleHandleW(nullptr), 0);
        hooked = true;
        std::this_thread::sleep_for(
            std::chrono::milliseconds(50));  // still setting up when the reset comes
        MSG message{};
        while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
        leftLoop = true;
        UnhookWindowsHookEx(hook);
    });
    ASSERT_TRUE(waitUntil([&] { return hooked.load(); }));
    sim::reset();
    EXPECT_TRUE(leftLoop);
    EXPECT_EQ(sim::installedHooks(), 0);
    hookThread.join();
}

TEST_F(SimThreadsTest, ClockAdvancedBySleep_IsSeenByEveryThread) {
    int64_t start = sim::now();
    std::thread sleeper([] { Sleep(250); });
    sleeper.join();
    EXPECT_EQ(monotonicNanoseconds() - start, 250000000);
    sim::advance(1000);
    EXPECT_EQ(sim::now() - start, 250001000);
}

}  // namespace
