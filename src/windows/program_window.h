#pragma once

#include "platform/win32.h"

// The window that stands for the window's program in the switch order: for a
// window owned by a switchable window (a dialog of any class, a message box,
// a modeless box, also one nested in another), that root owner; else the
// window itself. An owner that is not switchable (a hidden window some
// programs own their dialogs by) leaves the owned window to stand for itself.
HWND programWindowOf(HWND window);
// The topmost window of the window's owner chain; the window itself when it
// has no owner.
HWND rootOwnerOf(HWND window);
