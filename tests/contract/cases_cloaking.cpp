// Contract cases about the desktop window manager's cloaking: windows that
// user32 calls visible but that are kept off the screen, which the
// switchable-window test leaves out.
#include "contract/contract.h"

namespace {

// The cloaked state as the switchable-window test reads it: the reasons
// (DWM_CLOAKED_APP 1, DWM_CLOAKED_SHELL 2, DWM_CLOAKED_INHERITED 4), 0 for a
// window on the screen, or "failed" when the query fails.
std::string cloakedState(HWND window) {
    DWORD cloaked = 0xFFFFFFFF;
    const HRESULT asked = DwmGetWindowAttribute(window, DWMWA_CLOAKED, &cloaked, sizeof cloaked);
    return FAILED(asked) ? "failed" : std::to_string(cloaked);
}

// Windows documents the reasons under DWMWA_CLOAKED
// (https://learn.microsoft.com/windows/win32/api/dwmapi/ne-dwmapi-dwmwindowattribute):
// "DWM_CLOAKED_APP (value 0x0000001). The window was cloaked by its owner
// application", and a program cloaks its own window with DWMWA_CLOAK. The
// shell's own reason, DWM_CLOAKED_SHELL, is given to suspended store apps
// and windows of other virtual desktops, which no case here can make.
std::string cloakedWindows() {
    world::Program program = world::openProgram({world::WindowSpec{L"Contract shown"}});
    HWND own = openOwnWindow(L"Contract cloaked", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr);
    HWND hidden = openOwnWindow(L"Contract hidden", WS_OVERLAPPEDWINDOW, 0, nullptr);
    std::string out;
    note(out, "other", cloakedState(program.windows[0]));
    note(out, "own", cloakedState(own));
    note(out, "hidden", cloakedState(hidden));
    world::cloakOwnWindow(own, true);
    note(out, "cloaked", cloakedState(own));
    note(out, "cloaked.visible", IsWindowVisible(own));
    world::cloakOwnWindow(own, false);
    note(out, "uncloaked", cloakedState(own));
    DestroyWindow(own);
    DestroyWindow(hidden);
    note(out, "gone", cloakedState(own));
    world::endProgram(program);
    return out;
}

// An owned window of a cloaked owner is kept off the screen with it, and
// reads as cloaked for that reason alone; a window the owner does not own
// stays on the screen.
// https://learn.microsoft.com/windows/win32/api/dwmapi/ne-dwmapi-dwmwindowattribute
// (DWMWA_CLOAKED: "DWM_CLOAKED_INHERITED (value 0x0000004). The cloak value
// was inherited from its owner window.")
std::string ownedWindowOfACloakedOwner() {
    HWND owner = openOwnWindow(L"Contract owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr);
    HWND owned = openOwnWindow(L"Contract owned", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, owner);
    HWND apart = openOwnWindow(L"Contract apart", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr);
    std::string out;
    note(out, "ownedBy", GetWindow(owned, GW_OWNER) == owner ? 1 : 0);
    world::cloakOwnWindow(owner, true);
    note(out, "owner", cloakedState(owner));
    note(out, "owned", cloakedState(owned));
    note(out, "owned.visible", IsWindowVisible(owned));
    note(out, "apart", cloakedState(apart));
    world::cloakOwnWindow(owner, false);
    note(out, "uncloaked.owned", cloakedState(owned));
    DestroyWindow(apart);
    DestroyWindow(owned);
    DestroyWindow(owner);
    return out;
}

}  // namespace

void addCloakingCases(std::vector<ContractCase>& cases) {
    cases.push_back(
        {"a window its program has cloaked stays visible to user32 and reads as "
         "cloaked by its program; a window that has gone gives no answer",
         cloakedWindows,
         "other=0 own=0 hidden=0 cloaked=1 cloaked.visible=1 uncloaked=0 gone=failed",
         "other=failed own=failed hidden=failed cloaked=failed cloaked.visible=1 "
         "uncloaked=failed gone=failed"});
    cases.push_back(
        {"an owned window of a cloaked owner reads as cloaked for its owner's sake, and as shown "
         "again once the owner is",
         ownedWindowOfACloakedOwner,
         "ownedBy=1 owner=1 owned=4 owned.visible=1 apart=0 uncloaked.owned=0",
         "ownedBy=1 owner=failed owned=failed owned.visible=1 apart=failed "
         "uncloaked.owned=failed"});
}
