#pragma once

#include "platform/win32.h"

constexpr UINT WM_TRAYICON = WM_USER + 1;

// Registers "TrayIconApp", creates the message-only tray window and adds the
// icon; a hidden window on a thread of its own adds the icon again whenever
// the shell announces a new taskbar.
HWND createTrayIcon(HICON icon);
// Takes the icon out of the notification area (any thread).
void removeTrayIcon();
LRESULT CALLBACK trayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
