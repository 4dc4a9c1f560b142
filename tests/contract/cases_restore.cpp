// Contract case about bringing back a program whose modal box is up while it
// is minimised: the owner is restored without activation and the box is
// asked for the foreground; the owner's thread carries the restore out after
// the box has it.
#include "contract/contract.h"

namespace {

HWND front() {
    return GetForegroundWindow();
}

// https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-showwindow
// (SW_SHOWNOACTIVATE "Displays a window in its most recent size and
// position. This value is similar to SW_SHOWNORMAL, except that the window is
// not activated"; SW_SHOWNORMAL "If the window is minimized, maximized, or
// arranged, the system restores it to its original size and position")
// https://learn.microsoft.com/windows/win32/winmsg/window-features (Owned
// Windows: "An owned window is hidden when its owner is minimized")
std::string ownerRestoredWithoutActivationLeavesItsBoxInFront() {
    std::string out;
    const MinimisedOwner m = minimiseOwnerOfAModalBox(L"Contract noact", out);
    const HWND o = m.owner, b = m.box;
    const Names& names = m.names;
    note(out, "restore", ShowWindowAsync(o, SW_SHOWNOACTIVATE) ? 1 : 0);
    note(out, "B.forward", bringForward(b));
    world::waitUntilAnswering(o);
    world::waitUntil([&] { return !IsIconic(o) && IsWindowVisible(b); });
    world::letTimePass(200);
    note(out, "restored.O.iconic", IsIconic(o) ? 1 : 0);
    note(out, "restored.B.visible", IsWindowVisible(b) ? 1 : 0);
    note(out, "restored.front", which(front(), names));
    note(out, "restored.lap", which(GetLastActivePopup(o), names));
    note(out, "restored.key", which(world::typedKeyReached(m.program), names));
    world::closeBox(m.program, b);
    return out;
}

}  // namespace

void addRestoreCases(std::vector<ContractCase>& cases) {
    cases.push_back(
        {"an owner restored without activation while its modal box is brought forward leaves "
         "the box in front with the keys",
         ownerRestoredWithoutActivationLeavesItsBoxInFront,
         "X.forward=1 O.forward=1 minimise=1 O.iconic=1 restore=1 B.forward=1 "
         "restored.O.iconic=0 restored.B.visible=1 restored.front=B restored.lap=B "
         "restored.key=B",
         ""});
}
