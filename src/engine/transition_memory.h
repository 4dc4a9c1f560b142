#pragma once

#include "engine/switch_loop_state.h"

void recallTransition(SwitchLoopState& state, HWND foreground);
// Creates or advances the record of the snapshot owner; the window to go to.
HWND correctTransition(SwitchLoopState& state, HWND foreground);
