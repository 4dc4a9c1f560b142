// The demo-order walkthrough: one single-press switch every 1.5 s, each from
// the window the previous one brought forward, until a window comes back.
#include "engine/demo_walkthrough.h"

#include <algorithm>

#include "hook/switch_signals.h"

void demoOrderStep(SwitchLoopState& state, HWND foreground) {
    const bool seen =
        std::find(state.visited.begin(), state.visited.end(), foreground) != state.visited.end();
    if (seen) {
        switchSignals.demoOrderRequested.store(0);
        state.visited.clear();
        return;
    }
    Sleep(kWalkthroughPauseMs);
    raiseWalkthroughSwitch();
    state.visited.push_back(foreground);
}
