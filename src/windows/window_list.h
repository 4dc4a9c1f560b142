#pragma once

#include "platform/win32.h"
#include "windows/window_entry.h"

#include <vector>

enum class DesktopMembership { OnCurrentDesktop, OnOtherDesktop, QueryFailed };

// Written at start-up for the foreground window, and when a switch's target
// is on another desktop.
constexpr char kNotOnCurrentDesktopLine[] = "The window is not on the current virtual desktop.";

// The program's hold on the shell's virtual-desktop manager, for the main
// thread alone. The desktops are the shell's: once Explorer has restarted,
// an object made before it answers only with errors, and a new one is made.
struct DesktopManagerLink {
    IVirtualDesktopManager* manager = nullptr;  // absent while none can be made
    bool lost = false;                          // one was held and none could be made anew since
    bool remakeSpent = false;                   // a failed question makes it anew once a round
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
// A refresh or a dispatch begins its questions: one remaking is allowed again.
void startDesktopQuestions(DesktopManagerLink& link);
// False only when a manager says the window is on another desktop. A failed
// question is asked again of a new manager; a window whose desktop no
// manager can tell counts as on the current one.
bool isOnCurrentDesktop(DesktopManagerLink& link, HWND window);
BOOL CALLBACK collectSwitchableWindow(HWND window, LPARAM handleList);
// Rebuilds windowList: switchable windows of the current desktop, top first.
void buildWindowList(std::vector<HWND>& handleList, std::vector<WindowEntry>& windowList,
                     DesktopManagerLink& desktopManager);
// The title as UTF-8, read wide and cut at 255 UTF-16 units; empty when it
// cannot be read.
std::string readWindowTitle(HWND window);
