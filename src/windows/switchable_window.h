#pragma once

#include "platform/win32.h"

// 1 when the user can switch to the window, 0 otherwise. No heap memory.
int isSwitchableWindow(HWND window);

// How a top-level window stands in the switch order: listed itself, standing
// for its owner (a visible owned window other than a tool window: Windows
// keeps an owner below the popups it owns), or neither.
enum class WindowStanding { Switchable, ForItsOwner, Neither };
WindowStanding windowStanding(HWND window);
