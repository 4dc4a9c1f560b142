#pragma once

#include "engine/switch_loop_state.h"

// Once a switch is pending, its lists made anew for the window in front,
// once per switch; again only when another window has come to the front.
void refreshForPendingSwitch(SwitchLoopState& state, HWND foreground);
// After the dispatch: the next switch gets lists of its own.
void forgetSwitchRefresh(SwitchLoopState& state);
