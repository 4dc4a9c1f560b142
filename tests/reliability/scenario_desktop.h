// What the random scenario knows about the desktop it built: every window it
// opened with the properties and faults it gave it. From this record alone,
// not from the product, it says which windows a refresh must list.
#pragma once

#include <string>
#include <vector>

#include "platform/host/simulated_desktop.h"
#include "windows/window_entry.h"

struct ScenarioWindow {
    HWND handle = nullptr;
    DWORD processId = 0;
    std::wstring title;
    std::wstring className;
    bool hidden = false;
    bool toolWindow = false;
    bool owned = false;
    HWND owner = nullptr;
    bool failTitle = false;
    bool failClass = false;
    bool failDesktop = false;
    bool vanishArmed = false;  // may close in the middle of any query
    int desktop = 0;
    // A title that counts ("Build {}%"): the pattern, and the count it shows.
    std::wstring countingTitle;
    int count = 0;
};

struct ScenarioDesktop {
    std::vector<ScenarioWindow> windows;  // in the order they were opened
    HWND shellWindow = nullptr;
    int currentDesktop = 0;
    bool managerAvailable = true;
    bool managerFails = false;  // every question to the manager fails, new ones' too
};

ScenarioWindow* findWindow(ScenarioDesktop& desktop, HWND handle);
const ScenarioWindow* findWindow(const ScenarioDesktop& desktop, HWND handle);
// Forgets the windows that are no longer on the simulated desktop.
void forgetClosedWindows(ScenarioDesktop& desktop);
bool isOpen(HWND handle);

// The switchable-window test and the desktop membership, as the user would
// judge them from what they did to the window.
bool shouldBeListed(const ScenarioDesktop& desktop, const ScenarioWindow& window);
// The title a refresh reads for the window: UTF-8 of its first 255 UTF-16 units.
std::string expectedListedTitle(const ScenarioWindow& window);
// The owned windows that were shown when a cycle began (IsWindowVisible: a
// minimised owner hides them) and that stand for their owners in the order:
// neither tool windows nor windows that may close mid-query.
std::vector<HWND> shownOwnedWindows(const ScenarioDesktop& desktop);
// The programs whose place in the order is up to chance: an owned window of
// theirs may close mid-query, before or after it placed them.
std::vector<HWND> ownersPlacedByChance(const ScenarioDesktop& desktop);
// The top of the window's owner chain.
HWND rootOwner(const ScenarioDesktop& desktop, HWND handle);
// The window a refresh or a press from this window works for: the top of
// its owner chain when that window is listed (a program's dialog stands for
// its program), else the window itself.
HWND expectedOrigin(const ScenarioDesktop& desktop, HWND handle);
// What a refresh made with this z-order must list, top first, each program
// where the highest of its shown owned windows stands when that is higher.
// Windows that may close mid-refresh are left out: whether they make it is
// up to chance.
std::vector<WindowEntry> expectedWindowList(const ScenarioDesktop& desktop,
                                            const std::vector<HWND>& zOrder,
                                            const std::vector<HWND>& shownOwned);
// The listed windows without those that may close mid-refresh.
std::vector<WindowEntry> withoutVanishing(const ScenarioDesktop& desktop,
                                          const std::vector<WindowEntry>& list);
// A title for a failure message: ASCII as is, other bytes as \xNN.
std::string printable(const std::string& text);
std::string describe(const std::vector<WindowEntry>& list);
