#pragma once

#include "platform/win32.h"

// 1 when the user can switch to the window, 0 otherwise. No heap memory.
int isSwitchableWindow(HWND window);
