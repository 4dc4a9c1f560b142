#pragma once

#include "platform/win32.h"

// Brings the window to the foreground against refusals; 1 on success.
int activateWindow(HWND window);
// A Ctrl key tap of ours: the system may then let this process move the
// foreground, by a request or by a restore that activates.
void tapForForegroundLeave();
