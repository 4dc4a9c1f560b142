#pragma once

#include "platform/win32.h"

extern HHOOK keyboardHook;

LRESULT CALLBACK keyboardHookProc(int code, WPARAM message, LPARAM event);
// Body of the hook thread: install, pump for ever, remove.
void hookThreadMain();
// Starts the hook thread and detaches it.
void startHookThread();
