#pragma once

#include "platform/win32.h"

// Shows, minimises or restores a window without waiting for its thread: a
// window of another thread gets the command posted (ShowWindowAsync), since
// ShowWindow would wait for a thread that may not answer; a window of the
// calling thread is shown at once.
void showWindowWithoutWaiting(HWND window, int command);
