// The hook runs for every key event of the desktop: it must never allocate.
// This file replaces the global allocation functions of the test program with
// counting ones.
#include "hook/keyboard_hook.h"

#include "hook/switch_signals.h"
#include "hook_events.h"
#include "support/desktop_test.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations{0};
}  // namespace

// Kept out of line so that the compiler, seeing free() inlined where a new'd
// pointer is deleted, does not take it for a mismatched pair.
#define VELMORA_NOT_INLINED __attribute__((noinline))

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
    return operator new(size);
}

VELMORA_NOT_INLINED void operator delete(void* memory) noexcept {
    std::free(memory);
}

VELMORA_NOT_INLINED void operator delete[](void* memory) noexcept {
    std::free(memory);
}

VELMORA_NOT_INLINED void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

VELMORA_NOT_INLINED void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

using KeyboardHookAllocationTest = DesktopTest;

TEST_F(KeyboardHookAllocationTest, EveryKindOfKeyEvent_RunsThroughTheHookWithoutAllocating) {
    sim::pressKey(VK_LMENU, true);  // the key state shows Alt held
    const long before = allocations.load();
    for (int round = 0; round < 1000; ++round) {
        sendToHook('A', WM_KEYDOWN);          // passed on
        sendToHook('A', WM_KEYUP);            // passed on
        sendToHook(VK_LMENU, WM_SYSKEYDOWN);  // Alt noted
        sendToHook(VK_TAB, WM_SYSKEYDOWN);    // opens a sequence: swallowed, clock read
        sendToHook(VK_TAB, WM_SYSKEYDOWN);    // second press: swallowed
        sendToHook(VK_TAB, WM_SYSKEYDOWN);    // capped: swallowed
        sendToHook(VK_TAB, WM_SYSKEYUP);      // passed on
        clearSwitchSignals();
        sendToHook(VK_RMENU, WM_SYSKEYUP);  // Alt released
        sendToHook(VK_TAB, WM_KEYDOWN);     // plain Tab: passed on
        sendToHook(VK_LMENU, WM_SYSKEYDOWN);
    }
    const long during = allocations.load() - before;
    EXPECT_EQ(during, 0);
    EXPECT_EQ(switchSignals.pressCount.load(), 0);
}

TEST_F(KeyboardHookAllocationTest, TabAfterAMissedAltKeyUp_PassesOnWithoutAllocating) {
    // The hook saw Alt go down; its key-up went elsewhere and no Alt is down
    // now, seconds later.
    sendToHook(VK_LMENU, WM_SYSKEYDOWN, 0);
    const long before = allocations.load();
    for (int round = 0; round < 1000; ++round) {
        sendToHook(VK_TAB, WM_KEYDOWN, 5000);
        switchSignals.altHeld.store(1);
    }
    EXPECT_EQ(allocations.load() - before, 0);
    EXPECT_EQ(switchSignals.pressCount.load(), 0);
}

}  // namespace
