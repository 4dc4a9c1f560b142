#pragma once

#include "engine/switch_loop_state.h"

// The candidates of the owner's refresh, kept for the corrections that follow.
void takeSnapshot(SwitchLoopState& state, HWND owner);
void recallTransition(SwitchLoopState& state, HWND foreground);
// Creates or advances the record of the snapshot owner; the window to go to.
HWND correctTransition(SwitchLoopState& state, HWND foreground);
