#pragma once

#include "engine/switch_loop_state.h"

void dispatchSwitch(SwitchLoopState& state, HWND foreground);
void activateTarget(SwitchLoopState& state, HWND target);
void minimiseRestoreCue(HWND window);
// The cue for the window in front: on origin, the listed window it stands for.
void showCueOn(HWND origin, HWND foreground);
