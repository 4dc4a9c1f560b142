#pragma once

#include "platform/win32.h"

#include <atomic>

// How long after a Tab key-down another Tab key-down with no key-up between
// still repeats it, rather than being a fresh press whose key-up went to
// another desktop. The keyboard's settings say how far apart the repeats of
// a held key can come; the hook reads the bound from here.

// Never less than this: the longest repeat delay of an ordinary keyboard
// (about a second) and half a second besides.
constexpr DWORD kShortestRepeatBoundMs = 1500;
// Added to the longest gap the settings allow, for a hook called late.
constexpr DWORD kRepeatBoundMarginMs = 500;

// Written by the threads that read the settings, read by the hook procedure.
extern std::atomic<DWORD> keyRepeatBoundMs;

// The bound for these settings: the keyboard's repeat delay (0 to 3), and
// FilterKeys, whose repeat delay and rate replace the keyboard's while on.
DWORD keyRepeatBoundFor(int keyboardDelay, const FILTERKEYS& filterKeys);
// Reads the settings now and stores the bound (at start, and after a change).
void readKeyRepeatBound();
// For each message a top-level window gets: reads the settings again when
// WM_SETTINGCHANGE says a keyboard setting may have changed.
void noticeKeyboardSettingChange(UINT message, WPARAM wParam);
