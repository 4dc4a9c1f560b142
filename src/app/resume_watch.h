#pragma once

#include "platform/win32.h"

// The moments after which Windows may have taken the keyboard hook away
// without a word: the machine resumed from sleep, the session was unlocked.
// A top-level window of a thread that only answers messages hears them.

// Registers the window for the session's notices (its own thread). A refused
// registration is tried again later, by takeListenerMessage.
void listenForResumeAndUnlock(HWND window);
// GetMessageW for that thread: false at WM_QUIT. While a refused registration
// waits to be tried again, it also waits for its moment and tries.
bool takeListenerMessage(MSG& message);
// Before the window is destroyed.
void stopListeningForResumeAndUnlock(HWND window);
// For each message the window gets: after a resume or an unlock, asks the
// hook thread to put a fresh hook in place.
void noticeResumeOrUnlock(UINT message, WPARAM wParam);
