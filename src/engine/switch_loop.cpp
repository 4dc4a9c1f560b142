// The main thread's switch loop: set-up once, then one cycle after another.
#include "engine/switch_loop.h"

#include "engine/demo_walkthrough.h"
#include "engine/foreground_refresh.h"
#include "engine/switch_dispatch.h"
#include "engine/switch_refresh.h"
#include "hook/keyboard_hook.h"
#include "hook/switch_signals.h"
#include "order/switch_order_rules.h"
#include "platform/clock.h"
#include "windows/window_list.h"

namespace {

// Once per run, two minutes after set-up or after the last dispatched switch.
void offerIdlePrompts(SwitchLoopState& state) {
    if (state.idlePromptShown) return;
    if (monotonicNanoseconds() - state.lastSwitchTime < kIdlePromptDelayNs) return;
    if (state.showIdlePrompts != nullptr) state.showIdlePrompts();
    state.idlePromptShown = true;
}

// One message per cycle, so a switch waits while the tray has work queued.
void pumpOneMessage() {
    MSG message{};
    if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool messageWaiting() {
    MSG message{};
    return PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE) != 0;
}

}  // namespace

void setUpSwitchLoop(SwitchLoopState& state, IdlePrompts showIdlePrompts) {
    startHookThread();
    state = SwitchLoopState{};
    state.showIdlePrompts = showIdlePrompts;
    state.lastActivated = GetForegroundWindow();
    state.desktopManager.manager = createDesktopManager(state.lastActivated);
    state.desktopWindow = GetDesktopWindow();
    state.shellWindow = GetShellWindow();
    state.lastSwitchTime = monotonicNanoseconds();
    state.switchOrderRules = builtInSwitchOrderRules();
}

void runSwitchCycle(SwitchLoopState& state) {
    state.listsMadeThisCycle = false;
    offerIdlePrompts(state);
    const HWND foreground = GetForegroundWindow();
    if (foreground == nullptr) {
        // A locked workstation has no foreground window for as long as it is
        // locked: pause like an idle cycle rather than spin a core.
        Sleep(kIdlePauseMs);
        return;
    }
    if (switchSignals.demoOrderRequested.load() != 0) demoOrderStep(state, foreground);
    if (foreground != state.lastSeenForeground &&
        onForegroundChanged(state, foreground) == CycleGoesOn::RestartAtOnce) {
        return;
    }
    refreshForPendingSwitch(state, foreground);
    pumpOneMessage();
    if (messageWaiting() || !switchIsDue(monotonicNanoseconds())) {
        Sleep(kIdlePauseMs);
        return;
    }
    state.lastSwitchTime = monotonicNanoseconds();
    dispatchSwitch(state, foreground);
    clearSwitchSignals();
    forgetSwitchRefresh(state);
}

void runSwitchLoop(IdlePrompts showIdlePrompts) {
    SwitchLoopState state;  // lives as long as the process: the loop never returns
    setUpSwitchLoop(state, showIdlePrompts);
    for (;;) runSwitchCycle(state);
}
