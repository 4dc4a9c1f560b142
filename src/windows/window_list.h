#pragma once

#include "platform/win32.h"
#include "windows/window_entry.h"

#include <vector>

enum class DesktopMembership { OnCurrentDesktop, OnOtherDesktop, QueryFailed };

// Written at start-up for the foreground window, and when a switch's target
// is on another desktop.
constexpr char kNotOnCurrentDesktopLine[] = "The window is not on the current virtual desktop.";

// COM, the virtual-desktop manager (nullptr when it cannot be created) and one
// line about the foreground window.
IVirtualDesktopManager* createDesktopManager(HWND foreground);
// Without a manager every window counts as being on the current desktop.
DesktopMembership desktopMembership(IVirtualDesktopManager* manager, HWND window);
BOOL CALLBACK collectSwitchableWindow(HWND window, LPARAM handleList);
// Rebuilds windowList: switchable windows of the current desktop, top first.
void buildWindowList(std::vector<HWND>& handleList, std::vector<WindowEntry>& windowList,
                     IVirtualDesktopManager* manager);
// The ANSI title, cut at 255 bytes; empty when it cannot be read.
std::string readAnsiTitle(HWND window);
