#pragma once

#include "platform/win32.h"

constexpr UINT WM_TRAYICON = WM_USER + 1;

extern NOTIFYICONDATAW trayIconData;
extern HMENU trayMenu;  // the popup menu while it is tracked

// Registers "TrayIconApp", creates the message-only tray window and adds the icon.
HWND createTrayIcon(HICON icon);
LRESULT CALLBACK trayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
