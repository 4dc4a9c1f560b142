// What the random scenario knows about the desktop it built: every window it
// opened with the properties and faults it gave it. From this record alone,
// not from the product, it says which windows a refresh must list.
#pragma once

#include <string>
#include <vector>

#include "platform/host/simulated_desktop.h"
#include "windows/window_entry.h"

// A box a program shows over one of its windows: a modal one disables its
// owner while it is up, a modeless one (Find) leaves it enabled.
enum class Box { None, Modal, Modeless };

struct ScenarioWindow {
    HWND handle = nullptr;
    DWORD processId = 0;
    std::wstring title;
    std::wstring className;
    bool hidden = false;
    bool toolWindow = false;
    bool owned = false;
    HWND owner = nullptr;  // the window that owns it, while it is owned
    Box box = Box::None;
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
// The window is owned by `owner`, directly or through windows owned in turn.
bool ownedBy(const ScenarioDesktop& desktop, HWND window, HWND owner);
// Whether the window is the root owner or owned by it.
bool inGroupOf(const ScenarioDesktop& desktop, HWND window, HWND root);
// The box of that kind the window owns, if one is up.
const ScenarioWindow* boxOf(const ScenarioDesktop& desktop, HWND owner, Box kind);
// The last of the chain of modal boxes from the window (a box over a box),
// where the keys go while they are up; null when none is up.
const ScenarioWindow* innermostModalBox(const ScenarioDesktop& desktop, HWND owner);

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
