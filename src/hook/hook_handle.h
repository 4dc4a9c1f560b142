#pragma once

#include "platform/win32.h"

#include <atomic>

// The hook in place, as SetWindowsHookExW gave it. Only the hook thread
// writes it; the hook procedure reads it whenever it passes an event on.
extern std::atomic<HHOOK> keyboardHook;

// Hook thread, before anything else: its queue exists and its id is known,
// so that a request to put the hook back can reach it.
void becomeHookThread();
// Hook thread: the first hook. False when the system refuses it.
bool installKeyboardHook();
// Hook thread: true when the message asked for a fresh hook, which is then
// in place (or, if the system refused it, the old one stays).
bool renewKeyboardHookOnRequest(const MSG& message);
// Hook thread, when its loop ends: the hook goes and requests stop.
void removeKeyboardHook();

// Any thread: asks the hook thread to put a fresh hook in place of the one
// that Windows may have taken away. Requests that come while one is on its
// way make one renewal; before the hook thread runs there is nothing to do.
void requestKeyboardHookRenewal();
