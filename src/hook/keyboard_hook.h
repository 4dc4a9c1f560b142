#pragma once

#include "platform/win32.h"

// What the program undoes before it ends because the shortcut cannot be set
// up; handed down by the layer above.
using ShortcutFailureCleanup = void (*)();
void setShortcutFailureCleanup(ShortcutFailureCleanup cleanup);

LRESULT CALLBACK keyboardHookProc(int code, WPARAM message, LPARAM event);
// Body of the hook thread: install, pump for ever, remove.
void hookThreadMain();
// What the hook remembers of earlier key events (held keys, an owed mask)
// forgotten: a fresh start for tests.
void resetKeyboardHookState();
// Starts the hook thread and detaches it.
void startHookThread();
