#pragma once

#include "engine/switch_loop_state.h"

constexpr DWORD kWalkthroughPauseMs = 1500;

void demoOrderStep(SwitchLoopState& state, HWND foreground);
