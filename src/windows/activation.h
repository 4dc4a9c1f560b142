#pragma once

#include "platform/win32.h"

// Brings the window to the foreground against refusals; 1 on success.
int activateWindow(HWND window);
// Brings a listed window's program forward: the window of it that takes the
// keys (windowToActivate), with a minimised listed window restored; gives
// the window it activated.
HWND activateProgramWindow(HWND listed);
// A Ctrl key tap of ours: the system may then let this process move the
// foreground, by a request or by a restore that activates.
void tapForForegroundLeave();
