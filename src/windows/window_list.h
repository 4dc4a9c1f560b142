#pragma once

#include "platform/win32.h"
#include "windows/window_entry.h"

#include <cstdint>
#include <vector>

// A failed question either finds the shell gone (the manager must be made
// anew) or only cannot place that window (a window the shell has no view of
// yet, some tool windows).
enum class DesktopMembership { OnCurrentDesktop, OnOtherDesktop, QueryFailed, ShellGone };

// Written at start-up for the foreground window, and when a switch's target
// is on another desktop.
constexpr char kNotOnCurrentDesktopLine[] = "The window is not on the current virtual desktop.";

// How long the manager is left alone after it was made anew because the
// shell was gone: while the shell is away each new one fails at once.
constexpr int64_t kDesktopManagerRetryNs = 5'000'000'000;

// The program's hold on the shell's virtual-desktop manager, for the main
// thread alone. The desktops are the shell's: once Explorer has restarted,
// an object made before it answers only with errors, and a new one is made.
struct DesktopManagerLink {
    IVirtualDesktopManager* manager = nullptr;  // absent while none can be made
    bool lost = false;        // one was held, and the shell has gone since without one answering
    bool remadeOnce = false;  // made anew after the shell was gone, at remadeAt
    int64_t remadeAt = 0;
};

// COM, the virtual-desktop manager (nullptr when it cannot be created) and one
// line about the foreground window.
IVirtualDesktopManager* createDesktopManager(HWND foreground);
// One question to that manager object as it is; without one every window
// counts as being on the current desktop.
DesktopMembership desktopMembership(IVirtualDesktopManager* manager, HWND window);
// Any thread: the shell announced a new taskbar, so it has restarted and the
// manager is made anew before its next question.
void markDesktopManagerStale();
// Whether a failed question says that the manager or the shell behind it is
// gone (a broken connection, a server away).
bool meansShellGone(HRESULT failure);
// False only when a manager says the window is on another desktop. A question
// that finds the shell gone is asked again of a new manager, at most once in
// kDesktopManagerRetryNs; a window whose desktop no manager can tell counts
// as on the current one.
bool isOnCurrentDesktop(DesktopManagerLink& link, HWND window);
BOOL CALLBACK collectSwitchableWindow(HWND window, LPARAM handleList);
// Rebuilds windowList: switchable windows of the current desktop, top first,
// each where the highest of its visible popups stands when that is higher.
void buildWindowList(std::vector<HWND>& handleList, std::vector<WindowEntry>& windowList,
                     DesktopManagerLink& desktopManager);
// The title as UTF-8, read wide and cut at 255 UTF-16 units; empty when it
// cannot be read.
std::string readWindowTitle(HWND window);
