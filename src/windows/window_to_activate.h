#pragma once

#include "platform/win32.h"

// The window of a listed window's program that takes the keys when the
// program comes forward: the popup the user left it in (a dialog, a message
// box, a modeless box, a dialog's own box), else, where the window is
// disabled, a popup of it that takes input, else the window itself. Asked
// before any restore: a minimised owner hides its popups until then.
HWND windowToActivate(HWND listed);
