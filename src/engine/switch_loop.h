#pragma once

#include "engine/switch_loop_state.h"

constexpr int64_t kIdlePromptDelayNs = 120'000'000'000;
constexpr DWORD kIdlePauseMs = 100;

// Set-up, then the cycle for ever.
[[noreturn]] void runSwitchLoop();
void setUpSwitchLoop(SwitchLoopState& state);
void runSwitchCycle(SwitchLoopState& state);
