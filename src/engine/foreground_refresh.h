#pragma once

#include "engine/switch_loop_state.h"

enum class CycleGoesOn { RestartAtOnce, ToMessagePump };

CycleGoesOn onForegroundChanged(SwitchLoopState& state, HWND foreground);
// The refresh; returns true when it stopped at a skipped window class.
bool doWork(SwitchLoopState& state, HWND foreground);
