#pragma once

#include "engine/switch_loop_state.h"

#include <string>

enum class CycleGoesOn { RestartAtOnce, ToMessagePump };

CycleGoesOn onForegroundChanged(SwitchLoopState& state, HWND foreground);
// The refresh; returns true when it stopped at a skipped window class.
bool doWork(SwitchLoopState& state, HWND foreground);
// The parts of the refresh that a pending switch repeats.
bool hasSkippedClass(HWND window);
bool isPassedOverTitle(const std::string& title);
std::string successorsOf(const SwitchLoopState& state, HWND window);
// windowList, currentTransition and candidateList made anew for the window.
void rebuildLists(SwitchLoopState& state, HWND window, const std::string& successors);
