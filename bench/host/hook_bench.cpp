// The keyboard hook runs for every key event of the desktop; goal: at most
// 20 ns per event. On the host the platform calls it makes (CallNextHookEx,
// GetAsyncKeyState) are the simulated desktop's.
#include "hook/keyboard_hook.h"

#include "hook/alt_mask.h"
#include "hook/switch_signals.h"
#include "support/desktop_test.h"

#include <benchmark/benchmark.h>

namespace {

LRESULT send(DWORD key, WPARAM message, DWORD time = 0) {
    KBDLLHOOKSTRUCT event{};
    event.vkCode = key;
    event.time = time;
    return keyboardHookProc(HC_ACTION, message, reinterpret_cast<LPARAM>(&event));
}

// Tab key-downs two seconds apart: each a press of its own, not a repeat.
DWORD nextPressTime = 0;
DWORD freshPressTime() {
    return nextPressTime += 2000;
}

void freshDesktop() {
    sim::reset();
    resetSwitchSignals();
}

// A letter typed with no Alt held: looked at and passed on.
void BM_HookPassesOnALetter(benchmark::State& state) {
    freshDesktop();
    for (auto _ : state) {
        benchmark::DoNotOptimize(send('A', WM_KEYDOWN));
    }
}
BENCHMARK(BM_HookPassesOnALetter);

// An Alt key-down: noted and passed on.
void BM_HookNotesAnAltKey(benchmark::State& state) {
    freshDesktop();
    for (auto _ : state) {
        benchmark::DoNotOptimize(send(VK_LMENU, WM_SYSKEYDOWN));
    }
}
BENCHMARK(BM_HookNotesAnAltKey);

// A Tab while Alt is held, in a sequence already at its cap (or, with no
// key-up between, a repeat): swallowed.
void BM_HookSwallowsTab(benchmark::State& state) {
    freshDesktop();
    sim::pressKey(VK_LMENU, true);
    send(VK_LMENU, WM_SYSKEYDOWN);
    send(VK_TAB, WM_SYSKEYDOWN);
    send(VK_TAB, WM_SYSKEYDOWN);
    for (auto _ : state) {
        benchmark::DoNotOptimize(send(VK_TAB, WM_SYSKEYDOWN));
    }
}
BENCHMARK(BM_HookSwallowsTab);

// A Tab that opens a sequence (reads the clock), then the loop's clearing.
void BM_HookOpensASequence(benchmark::State& state) {
    freshDesktop();
    sim::pressKey(VK_LMENU, true);
    send(VK_LMENU, WM_SYSKEYDOWN);
    for (auto _ : state) {
        benchmark::DoNotOptimize(send(VK_TAB, WM_SYSKEYDOWN, freshPressTime()));
        clearSwitchSignals();
    }
}
BENCHMARK(BM_HookOpensASequence);

// Empties, untimed, the mask requests the hook posted to this thread, every
// thousandth round, so that the queue never fills.
void drainPostedRequestsNowAndThen(benchmark::State& state, int& posted) {
    if (++posted < 1000) return;
    state.PauseTiming();
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    posted = 0;
    state.ResumeTiming();
}

// An Alt key-down, then the Tab that opens a sequence and asks the hook
// thread (this thread here) for the Alt mask: a post to its queue, which is
// emptied untimed now and then.
void BM_HookSwallowsTabAndAsksForTheMask(benchmark::State& state) {
    freshDesktop();
    sim::pressKey(VK_LMENU, true);
    setMaskThread(GetCurrentThreadId());
    int posted = 0;
    for (auto _ : state) {
        send(VK_LMENU, WM_SYSKEYDOWN, nextPressTime);
        benchmark::DoNotOptimize(send(VK_TAB, WM_SYSKEYDOWN, freshPressTime()));
        clearSwitchSignals();
        drainPostedRequestsNowAndThen(state, posted);
    }
    setMaskThread(0);
    resetAltMask();
}
BENCHMARK(BM_HookSwallowsTabAndAsksForTheMask);

// A rolled Alt+Tab as the hook procedure meets it: the Alt key-down, the Tab
// that opens a sequence and asks for the mask, and the Alt key-up that comes
// before the mask and is held back with what it came with. The requests
// posted to this thread are emptied untimed now and then.
void BM_HookHoldsBackTheAltKeyUp(benchmark::State& state) {
    freshDesktop();
    sim::pressKey(VK_LMENU, true);
    setMaskThread(GetCurrentThreadId());
    KBDLLHOOKSTRUCT altUp{};
    altUp.vkCode = VK_LMENU;
    altUp.scanCode = 0x38;
    altUp.flags = LLKHF_UP;
    int posted = 0;
    for (auto _ : state) {
        send(VK_LMENU, WM_SYSKEYDOWN, nextPressTime);
        send(VK_TAB, WM_SYSKEYDOWN, freshPressTime());
        altUp.time = nextPressTime;
        benchmark::DoNotOptimize(
            keyboardHookProc(HC_ACTION, WM_SYSKEYUP, reinterpret_cast<LPARAM>(&altUp)));
        clearSwitchSignals();
        drainPostedRequestsNowAndThen(state, posted);
    }
    setMaskThread(0);
    resetAltMask();
}
BENCHMARK(BM_HookHoldsBackTheAltKeyUp);

// For comparison: the stand-in's key-state query alone, which the swallowed
// Tab includes (a mutex of the simulated desktop; a user32 call on Windows).
void BM_StandInKeyStateQuery(benchmark::State& state) {
    freshDesktop();
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetAsyncKeyState(VK_MENU));
    }
}
BENCHMARK(BM_StandInKeyStateQuery);

}  // namespace
