#pragma once

#include "platform/win32.h"

// Brings the window to the foreground against refusals; 1 on success.
int activateWindow(HWND window);
