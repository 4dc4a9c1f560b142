// The demo-order walkthrough: one single-press switch every 1.5 s, each from
// the window the previous one brought forward (or that came to the front
// meanwhile), until a window comes back.
#include "engine/demo_walkthrough.h"

#include <algorithm>

#include "hook/switch_signals.h"
#include "windows/program_window.h"

// A program's popup that a step brought forward stands for its owner, the
// window the step was made to.
void demoOrderStep(SwitchLoopState& state, HWND foreground) {
    const HWND origin = programWindowOf(foreground);
    const bool seen =
        std::find(state.visited.begin(), state.visited.end(), origin) != state.visited.end();
    if (seen) {
        switchSignals.demoOrderRequested.store(0);
        state.visited.clear();
        return;
    }
    Sleep(kWalkthroughPauseMs);
    // A window that came to the front during the pause (a click of the
    // user's, a program that opened late, the system's own activation after
    // a dialog ended) is where the walk goes on: no switch is made from the
    // window that left, and the next cycle's step pauses from the new one.
    if (GetForegroundWindow() != foreground) return;
    raiseWalkthroughSwitch();
    state.visited.push_back(origin);
}
