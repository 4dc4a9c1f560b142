// Contract cases about the z-order and visibility: topmost windows first,
// a minimised window's place, owned windows above their owner, and a window
// that is visible only while every parent is.
#include "contract/contract.h"

namespace {

// https://learn.microsoft.com/windows/win32/winmsg/window-features (Z-Order:
// "All topmost windows appear in the z-order before any non-topmost
// windows"; a new window and an activated one go "to the top of the z-order
// for windows of the same type")
std::string topmostWindowsComeFirst() {
    world::WindowSpec topmost{L"Contract topmost"};
    topmost.exStyle = WS_EX_TOPMOST;
    world::Program program = world::openProgram(
        {topmost, world::WindowSpec{L"Contract below A"}, world::WindowSpec{L"Contract below B"}});
    HWND t = program.windows[0], a = program.windows[1], b = program.windows[2];
    Names names = {{t, "T"}, {a, "A"}, {b, "B"}};
    std::string out;
    world::waitUntil([&] { return enumerationOrder(names) == "TBA"; });
    note(out, "created", enumerationOrder(names));
    note(out, "A.forward", bringForward(a));
    world::waitUntil([&] { return enumerationOrder(names) == "TAB"; });
    note(out, "A.forwardOrder", enumerationOrder(names));
    note(out, "next", which(GetWindow(t, GW_HWNDNEXT), names));
    return out;
}

// Minimising activates the next window, which rises above the minimised one;
// the minimised window itself stays where it was.
// https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-showwindow
// (SW_MINIMIZE: "activates the next top-level window in the Z order")
std::string minimisedWindowKeepsItsPlace() {
    std::string out;
    const Names names = openThreeStacked(L"Contract place", out);
    HWND a = names[0].first, b = names[1].first;
    ShowWindow(a, SW_MINIMIZE);
    world::waitUntil([&] { return IsIconic(a) && GetForegroundWindow() == b; });
    settle(names);
    note(out, "minimised.order", enumerationOrder(names));
    note(out, "minimised.front", which(GetForegroundWindow(), names));
    return out;
}

// https://learn.microsoft.com/windows/win32/winmsg/window-features (Owned
// Windows: "An owned window is always above its owner in the z-order")
// The program's thread has handled what its windows' opening left it (a
// message sent through its queue comes back after it) and holds X active
// before O is brought forward, and the order is read once O's group leads:
// under Wine a late activation of O once put it above X before it was asked,
// and an O its thread already held active did not rise.
std::string ownedWindowsStayAboveTheirOwner() {
    world::WindowSpec owned{L"Contract owned"};
    owned.owner = 0;
    world::Program program = world::openProgram(
        {world::WindowSpec{L"Contract owner"}, owned, world::WindowSpec{L"Contract unrelated"}});
    HWND o = program.windows[0], w = program.windows[1], x = program.windows[2];
    Names names = {{o, "O"}, {w, "W"}, {x, "X"}};
    std::string out;
    world::waitUntilAnswering(x);
    note(out, "X.forward", bringForward(x));
    settle(names);
    world::waitUntil([&] { return activeInItsThread(x) == x; });
    note(out, "order", enumerationOrder(names));
    note(out, "O.forward", bringForward(o));
    world::waitUntil([&] {
        const char first = enumerationOrder(names).front();
        return activeInItsThread(o) == o && (first == 'O' || first == 'W');
    });
    note(out, "O.forwardOrder", enumerationOrder(names));
    note(out, "W.next", which(GetWindow(w, GW_HWNDNEXT), names));
    return out;
}

// https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-iswindowvisible
// ("If the specified window, its parent window, its parent's parent window,
// and so forth, have the WS_VISIBLE style, the return value is nonzero")
std::string visibleOnlyThroughVisibleParents() {
    world::WindowSpec parent{L"Contract hidden parent"};
    parent.style = WS_OVERLAPPEDWINDOW;
    world::WindowSpec child{L"Contract child"};
    child.style = WS_CHILD | WS_VISIBLE;
    child.parent = 0;
    world::WindowSpec grandchild{L"Contract grandchild"};
    grandchild.style = WS_CHILD | WS_VISIBLE;
    grandchild.parent = 1;
    world::Program program = world::openProgram({parent, child, grandchild});
    HWND p = program.windows[0], c = program.windows[1], g = program.windows[2];
    std::string out;
    note(out, "C.style", (GetWindowLongW(c, GWL_STYLE) & WS_VISIBLE) != 0);
    note(out, "C.visible", IsWindowVisible(c) ? 1 : 0);
    note(out, "G.visible", IsWindowVisible(g) ? 1 : 0);
    ShowWindow(p, SW_SHOW);
    world::waitUntil([&] { return IsWindowVisible(g) != FALSE; });
    note(out, "shown.C", IsWindowVisible(c) ? 1 : 0);
    note(out, "shown.G", IsWindowVisible(g) ? 1 : 0);
    ShowWindow(c, SW_HIDE);
    world::waitUntil([&] { return IsWindowVisible(g) == FALSE; });
    note(out, "C.hidden.P", IsWindowVisible(p) ? 1 : 0);
    note(out, "C.hidden.G", IsWindowVisible(g) ? 1 : 0);
    note(out, "G.style", (GetWindowLongW(g, GWL_STYLE) & WS_VISIBLE) != 0);
    return out;
}

}  // namespace

void addZOrderCases(std::vector<ContractCase>& cases) {
    cases.push_back(
        {"topmost windows lead the z-order and EnumWindows, ahead of a window brought "
         "forward",
         topmostWindowsComeFirst, "created=TBA A.forward=1 A.forwardOrder=TAB next=A",
         "created=TBA A.forward=1 A.forwardOrder=TBA next=other"});
    cases.push_back(
        {"a minimised window keeps its place in the z-order; the window activated "
         "after it rises above it",
         minimisedWindowKeepsItsPlace,
         "A.forward=1 order=ABC minimised.order=BAC minimised.front=B",
         "A.forward=1 order=ABC minimised.order=ABC minimised.front=A"});
    cases.push_back({"an owned window stays above its owner when the owner is brought forward",
                     ownedWindowsStayAboveTheirOwner,
                     "X.forward=1 order=XWO O.forward=1 O.forwardOrder=WOX W.next=O",
                     "X.forward=1 order=XWO O.forward=1 O.forwardOrder=OXW W.next=other"});
    cases.push_back(
        {"a child is visible only while its parent and every parent above are; its "
         "own WS_VISIBLE stays",
         visibleOnlyThroughVisibleParents,
         "C.style=1 C.visible=0 G.visible=0 shown.C=1 shown.G=1 C.hidden.P=1 "
         "C.hidden.G=0 G.style=1",
         ""});
}
