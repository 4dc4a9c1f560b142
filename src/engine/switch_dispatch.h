#pragma once

#include "engine/switch_loop_state.h"

void dispatchSwitch(SwitchLoopState& state, HWND foreground);
void activateTarget(SwitchLoopState& state, HWND target);
void minimiseRestoreCue(HWND window);
