#pragma once

#include "engine/switch_loop_state.h"

constexpr int64_t kIdlePromptDelayNs = 120'000'000'000;
constexpr DWORD kIdlePauseMs = 100;

// Set-up, then the cycle for ever. The layer above hands the loop what it
// shows once after two minutes without a switch.
[[noreturn]] void runSwitchLoop(IdlePrompts showIdlePrompts);
void setUpSwitchLoop(SwitchLoopState& state, IdlePrompts showIdlePrompts);
void runSwitchCycle(SwitchLoopState& state);
