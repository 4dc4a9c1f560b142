// Contract cases about owned windows and dialogs: which window of an owner's
// group was active last, the enabled popup, where typed keys go while a
// modal box is up, each thread's active window and focus, the z-order of an
// owner and its popup, the popups of a minimised owner, and a show posted to
// another program's thread.
#include "contract/contract.h"

namespace {

HWND front() {
    return GetForegroundWindow();
}

// What the system tells of the thread of that window.
GUITHREADINFO threadInfoOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    return info;
}

// The window's thread has handled its activation: the window is its active
// one and has the focus. Under Wine the foreground names the window first,
// and the thread that lost it lets go in its own time as well.
bool hasTakenTheActivation(HWND window) {
    const GUITHREADINFO info = threadInfoOf(window);
    return info.hwndActive == window && info.hwndFocus != nullptr;
}

bool shown(HWND window) {
    return (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

// Activating a window of the group makes it the group's last active popup;
// activating the owner itself makes the owner its own; a box that goes
// hands the activation back to its owner, enabled again.
// https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-getlastactivepopup
// ("The return value is the same as the hWnd parameter, if ... The window
// identified by hWnd was most recently active ... is not a top-level window,
// or it is owned by another window")
// https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-enablewindow
// ("the application must enable the main window before destroying the
// dialog box. Otherwise, another window will receive the keyboard focus and
// be activated")
std::string lastActivePopupFollowsActivations() {
    world::Program program = world::openProgram({world::WindowSpec{L"Contract popup owner"}});
    world::Program other = world::openProgram({world::WindowSpec{L"Contract popup other"}});
    HWND o = program.windows[0], x = other.windows[0];
    std::string out;
    note(out, "O.forward", bringForward(o));
    HWND b = world::openBox(program, o, L"Contract popup box", true);
    Names names = {{o, "O"}, {b, "B"}, {x, "X"}};
    world::waitUntil([&] { return front() == b; });
    note(out, "opened.front", which(front(), names));
    note(out, "O.enabled", IsWindowEnabled(o) ? 1 : 0);
    note(out, "O.disabledStyle", (GetWindowLongW(o, GWL_STYLE) & WS_DISABLED) != 0);
    note(out, "lap", which(GetLastActivePopup(o), names));
    note(out, "B.lap", which(GetLastActivePopup(b), names));
    note(out, "X.forward", bringForward(x));
    note(out, "away.lap", which(GetLastActivePopup(o), names));
    note(out, "O.forward", bringForward(o));
    note(out, "owner.lap", which(GetLastActivePopup(o), names));
    note(out, "B.forward", bringForward(b));
    note(out, "box.lap", which(GetLastActivePopup(o), names));
    world::closeBox(program, b);
    world::waitUntil([&] { return front() == o; });
    note(out, "closed.front", which(front(), names));
    note(out, "closed.enabled", IsWindowEnabled(o) ? 1 : 0);
    note(out, "closed.lap", which(GetLastActivePopup(o), names));
    return out;
}

// A box opened from a box: the root owner's last active popup is the
// nested one; the box it came from is disabled while it is up.
std::string nestedBoxIsTheRootOwnersLastActivePopup() {
    world::Program program = world::openProgram({world::WindowSpec{L"Contract nest owner"}});
    HWND o = program.windows[0];
    std::string out;
    note(out, "O.forward", bringForward(o));
    HWND b = world::openBox(program, o, L"Contract nest box", true);
    world::waitUntil([&] { return front() == b; });
    HWND c = world::openBox(program, b, L"Contract nest inner", true);
    Names names = {{o, "O"}, {b, "B"}, {c, "C"}};
    world::waitUntil([&] { return front() == c; });
    note(out, "front", which(front(), names));
    note(out, "B.enabled", IsWindowEnabled(b) ? 1 : 0);
    note(out, "lap", which(GetLastActivePopup(o), names));
    note(out, "B.lap", which(GetLastActivePopup(b), names));
    note(out, "C.owner", which(GetWindow(c, GW_OWNER), names));
    note(out, "rootOwner", which(GetAncestor(c, GA_ROOTOWNER), names));
    world::closeBox(program, c);
    world::waitUntil([&] { return front() == b; });
    note(out, "closed.front", which(front(), names));
    note(out, "closed.B.enabled", IsWindowEnabled(b) ? 1 : 0);
    note(out, "closed.lap", which(GetLastActivePopup(o), names));
    return out;
}

// https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-getwindow
// (GW_ENABLEDPOPUP: "the enabled popup window owned by the specified window
// (the search uses the first such window found using GW_HWNDNEXT);
// otherwise, if there are no enabled popup windows, the retrieved handle is
// that of the specified window")
std::string enabledPopupOfAnOwner() {
    world::Program program = world::openProgram({world::WindowSpec{L"Contract enabled owner"}});
    world::Program other = world::openProgram({world::WindowSpec{L"Contract enabled other"}});
    HWND o = program.windows[0], x = other.windows[0];
    std::string out;
    note(out, "O.forward", bringForward(o));
    HWND m = world::openBox(program, o, L"Contract enabled find", false);
    world::waitUntil([&] { return front() == m; });
    Names names = {{o, "O"}, {m, "M"}, {x, "X"}};
    note(out, "modeless", which(GetWindow(o, GW_ENABLEDPOPUP), names));
    note(out, "noPopups", which(GetWindow(x, GW_ENABLEDPOPUP), names));
    note(out, "ofThePopup", which(GetWindow(m, GW_ENABLEDPOPUP), names));
    world::programShows(program, m, false);
    world::waitUntil([&] { return !IsWindowVisible(m); });
    note(out, "hidden", which(GetWindow(o, GW_ENABLEDPOPUP), names));
    world::programShows(program, m, true);
    world::waitUntil([&] { return IsWindowVisible(m) != FALSE; });
    note(out, "O.forward", bringForward(o));
    HWND b = world::openBox(program, o, L"Contract enabled box", true);
    world::waitUntil([&] { return front() == b; });
    names.push_back({b, "B"});
    note(out, "withModal", which(GetWindow(o, GW_ENABLEDPOPUP), names));
    HWND c = world::openBox(program, b, L"Contract enabled inner", true);
    world::waitUntil([&] { return front() == c; });
    names.push_back({c, "C"});
    note(out, "B.nested", which(GetWindow(b, GW_ENABLEDPOPUP), names));
    world::closeBox(program, c);
    world::closeBox(program, b);
    world::closeBox(program, m);
    return out;
}

// The owner of a modal box, activated, has the focus on it, and a typed key
// reaches neither it nor the box; activating the box gives it the keys.
// https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-enablewindow
// ("When input is disabled, the window does not receive input such as mouse
// clicks and key presses")
std::string keysWhileTheOwnerOfAModalBoxIsActive() {
    world::Program program = world::openProgram({world::WindowSpec{L"Contract keys owner"}});
    world::Program other = world::openProgram({world::WindowSpec{L"Contract keys other"}});
    HWND o = program.windows[0], x = other.windows[0];
    std::string out;
    note(out, "O.forward", bringForward(o));
    world::waitUntil([&] { return hasTakenTheActivation(o); });
    note(out, "O.key", which(world::typedKeyReached(program), {{o, "O"}}));
    HWND b = world::openBox(program, o, L"Contract keys box", true);
    Names names = {{o, "O"}, {b, "B"}, {x, "X"}};
    world::waitUntil([&] { return front() == b; });
    note(out, "box.key", which(world::typedKeyReached(program), names));
    note(out, "X.forward", bringForward(x));
    note(out, "X.key", which(world::typedKeyReached(program), names));
    note(out, "O.forward", bringForward(o));
    world::waitUntil([&] { return hasTakenTheActivation(o); });
    const GUITHREADINFO info = threadInfoOf(o);
    note(out, "active", which(info.hwndActive, names));
    note(out, "focus", which(info.hwndFocus, names));
    note(out, "disabled.key", which(world::typedKeyReached(program), names));
    note(out, "B.forward", bringForward(b));
    note(out, "B.focus", which(threadInfoOf(b).hwndFocus, names));
    note(out, "B.key", which(world::typedKeyReached(program), names));
    world::closeBox(program, b);
    return out;
}

// Each thread has its own active window and focus; a thread that lost the
// foreground to another has neither. Each is read once the threads have
// handled the change (on a loaded machine Wine's were read before: P.focus
// null, left.active P). Attached input shares them, and
// SetFocus then moves the focus of the other thread, activating its window
// first: the focus it answers is the one that activation left.
// https://learn.microsoft.com/windows/win32/api/winuser/ns-winuser-guithreadinfo
// ("hwndActive: A handle to the active window within the thread")
// https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-setfocus
// ("The window must be attached to the calling thread's message queue ...
// It also activates either the window that receives the focus or the
// parent"; "By using the AttachThreadInput function, a thread can attach
// its input processing to another thread")
std::string focusOfEachThread() {
    world::Program first = world::openProgram({world::WindowSpec{L"Contract focus first"}});
    world::Program second = world::openProgram({world::WindowSpec{L"Contract focus second"}});
    HWND p = first.windows[0], q = second.windows[0];
    Names names = {{p, "P"}, {q, "Q"}};
    std::string out;
    note(out, "P.forward", bringForward(p));
    world::waitUntil([&] { return hasTakenTheActivation(p); });
    note(out, "P.active", which(threadInfoOf(p).hwndActive, names));
    note(out, "P.focus", which(threadInfoOf(p).hwndFocus, names));
    note(out, "Q.forward", bringForward(q));
    // The thread that lost the foreground lets go of its active window and
    // then of its focus, each in its own time under Wine.
    world::waitUntil([&] {
        const GUITHREADINFO left = threadInfoOf(p);
        return hasTakenTheActivation(q) && !left.hwndActive && !left.hwndFocus;
    });
    note(out, "Q.active", which(threadInfoOf(q).hwndActive, names));
    note(out, "Q.focus", which(threadInfoOf(q).hwndFocus, names));
    note(out, "left.active", which(threadInfoOf(p).hwndActive, names));
    note(out, "left.focus", which(threadInfoOf(p).hwndFocus, names));
    note(out, "ours.focus", which(GetFocus(), names));
    note(out, "ours.active", which(GetActiveWindow(), names));
    HWND m = world::openBox(second, q, L"Contract focus find", false);
    names.push_back({m, "M"});
    world::waitUntil([&] { return front() == m; });
    note(out, "notAttached.setFocus", which(SetFocus(q), names));
    const DWORD ownThread = GetCurrentThreadId();
    const DWORD secondThread = GetWindowThreadProcessId(q, nullptr);
    AttachThreadInput(ownThread, secondThread, TRUE);
    note(out, "attached.focus", which(GetFocus(), names));
    note(out, "attached.active", which(GetActiveWindow(), names));
    note(out, "attached.setFocus", which(SetFocus(q), names));
    note(out, "moved.focus", which(GetFocus(), names));
    AttachThreadInput(ownThread, secondThread, FALSE);
    world::waitUntil([&] { return front() == q; });
    note(out, "moved.front", which(front(), names));
    world::closeBox(second, m);
    return out;
}

// https://learn.microsoft.com/windows/win32/winmsg/window-features (Owned
// Windows: "An owned window is always above its owner in the z-order").
// Whether the owner rises with its activated popup the page leaves open.
std::string ownerAndPopupAfterThePopupIsActivated() {
    world::Program program = world::openProgram({world::WindowSpec{L"Contract rise owner"}});
    world::Program other = world::openProgram({world::WindowSpec{L"Contract rise other"}});
    HWND o = program.windows[0], x = other.windows[0];
    std::string out;
    note(out, "O.forward", bringForward(o));
    HWND m = world::openBox(program, o, L"Contract rise find", false);
    Names names = {{o, "O"}, {m, "M"}, {x, "X"}};
    world::waitUntil([&] { return front() == m; });
    note(out, "X.forward", bringForward(x));
    settle(names);
    // Under Wine the box's thread raises it again above X when it comes to
    // handle losing the foreground, at a moment that depends on the load: the
    // order before the box is activated is the set-up, not part of the answer.
    note(out, "M.forward", bringForward(m));
    settle(names);
    note(out, "M.forwardOrder", enumerationOrder(names));
    world::closeBox(program, m);
    return out;
}

// https://learn.microsoft.com/windows/win32/winmsg/window-features (Owned
// Windows: "An owned window is hidden when its owner is minimized")
// https://learn.microsoft.com/windows/win32/winmsg/wm-showwindow
// (SW_PARENTCLOSING "The window's owner window is being minimized",
// SW_PARENTOPENING "The window's owner window is being restored"; "The
// DefWindowProc function hides or shows the window")
std::string popupsOfAMinimisedOwner() {
    std::string out;
    const MinimisedOwner m = minimiseOwnerOfAModalBox(L"Contract min", out);
    const HWND o = m.owner, b = m.box;
    const Names& names = m.names;
    note(out, "B.visible", IsWindowVisible(b) ? 1 : 0);
    note(out, "B.style", shown(b));
    note(out, "lap", which(GetLastActivePopup(o), names));
    note(out, "front", which(front(), names));
    tapHarmlessKey();
    note(out, "restore", ShowWindowAsync(o, SW_RESTORE) ? 1 : 0);
    world::waitUntilAnswering(o);
    world::waitUntil([&] { return !IsIconic(o) && IsWindowVisible(b); });
    note(out, "restored.B.visible", IsWindowVisible(b) ? 1 : 0);
    world::waitUntil([&] { return front() == o; });
    note(out, "restored.front", which(front(), names));
    note(out, "restored.lap", which(GetLastActivePopup(o), names));
    world::closeBox(m.program, b);
    return out;
}

// "This function posts a show-window event to the message queue of the
// given window" (ShowWindowAsync): the window's own thread carries the
// shows out, in the order they were posted, once it takes its messages.
// https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-showwindowasync
std::string postedShowsAreCarriedOutInOrder() {
    world::Program program = world::openProgram({world::WindowSpec{L"Contract posted shows"}});
    HWND w = program.windows[0];
    std::string out;
    note(out, "forward", bringForward(w));
    world::stopAnswering(w, 1500);
    note(out, "minimise", ShowWindowAsync(w, SW_MINIMIZE) ? 1 : 0);
    note(out, "restore", ShowWindowAsync(w, SW_RESTORE) ? 1 : 0);
    note(out, "hide", ShowWindowAsync(w, SW_HIDE) ? 1 : 0);
    note(out, "busy.visible", IsWindowVisible(w) ? 1 : 0);
    note(out, "busy.iconic", IsIconic(w) ? 1 : 0);
    world::waitUntilAnswering(w);
    world::waitUntil([&] { return !IsWindowVisible(w); });
    note(out, "answered.visible", IsWindowVisible(w) ? 1 : 0);
    note(out, "answered.iconic", IsIconic(w) ? 1 : 0);
    return out;
}

// https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-enablewindow
// ("If the window was previously disabled, the return value is nonzero")
// https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-setfocus
// ("ERROR_INVALID_PARAMETER (0x57) means that window is in disabled state")
std::string enableWindowTellsTheStateBefore() {
    HWND own = openOwnWindow(L"Contract enable own", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr);
    std::string out;
    note(out, "disable", EnableWindow(own, FALSE) != 0);
    note(out, "enabled", IsWindowEnabled(own) ? 1 : 0);
    note(out, "style", (GetWindowLongW(own, GWL_STYLE) & WS_DISABLED) != 0);
    note(out, "disableAgain", EnableWindow(own, FALSE) != 0);
    SetLastError(0);
    const HWND focused = SetFocus(own);
    note(out, "setFocus", which(focused, {{own, "own"}}));
    note(out, "setFocus.error", static_cast<long long>(GetLastError()));
    note(out, "enable", EnableWindow(own, TRUE) != 0);
    note(out, "enableAgain", EnableWindow(own, TRUE) != 0);
    note(out, "enabledAgain", IsWindowEnabled(own) ? 1 : 0);
    DestroyWindow(own);
    return out;
}

}  // namespace

void addPopupCases(std::vector<ContractCase>& cases) {
    cases.push_back(
        {"the last active popup of an owner follows each activation in its group; a modal box "
         "disables its owner and hands the activation back as it closes",
         lastActivePopupFollowsActivations,
         "O.forward=1 opened.front=B O.enabled=0 O.disabledStyle=1 lap=B B.lap=B X.forward=1 "
         "away.lap=B O.forward=1 owner.lap=O B.forward=1 box.lap=B closed.front=O "
         "closed.enabled=1 closed.lap=O",
         ""});
    cases.push_back(
        {"a box opened from a box is its root owner's last active popup and disables the box "
         "it came from",
         nestedBoxIsTheRootOwnersLastActivePopup,
         "O.forward=1 front=C B.enabled=0 lap=C B.lap=B C.owner=B rootOwner=O closed.front=B "
         "closed.B.enabled=1 closed.lap=B",
         "O.forward=1 front=C B.enabled=0 lap=C B.lap=C C.owner=B rootOwner=O closed.front=B "
         "closed.B.enabled=1 closed.lap=B"});
    cases.push_back({"GW_ENABLEDPOPUP names the enabled popup an owner owns, else the owner",
                     enabledPopupOfAnOwner,
                     "O.forward=1 modeless=M noPopups=X ofThePopup=M hidden=O O.forward=1 "
                     "withModal=B B.nested=C",
                     "O.forward=1 modeless=null noPopups=null ofThePopup=null hidden=null "
                     "O.forward=1 withModal=null B.nested=null"});
    cases.push_back(
        {"the owner of a modal box, activated, has the focus but takes no key; the box "
         "activated takes them",
         keysWhileTheOwnerOfAModalBoxIsActive,
         "O.forward=1 O.key=O box.key=B X.forward=1 X.key=null O.forward=1 active=O focus=O "
         "disabled.key=null B.forward=1 B.focus=B B.key=B",
         "O.forward=1 O.key=O box.key=B X.forward=1 X.key=null O.forward=1 active=O focus=O "
         "disabled.key=O B.forward=1 B.focus=B B.key=B"});
    cases.push_back(
        {"each thread has its own active window and focus; attached input shares them and "
         "SetFocus moves them",
         focusOfEachThread,
         "P.forward=1 P.active=P P.focus=P Q.forward=1 Q.active=Q Q.focus=Q left.active=null "
         "left.focus=null ours.focus=null ours.active=null notAttached.setFocus=null "
         "attached.focus=M attached.active=M attached.setFocus=Q moved.focus=Q moved.front=Q",
         ""});
    cases.push_back({"an activated popup rises above every window, its owner just below it",
                     ownerAndPopupAfterThePopupIsActivated,
                     "O.forward=1 X.forward=1 M.forward=1 M.forwardOrder=MOX",
                     "O.forward=1 X.forward=1 M.forward=1 M.forwardOrder=MXO"});
    cases.push_back(
        {"minimising an owner hides its popups, which stay its last active ones; restoring "
         "shows them again",
         popupsOfAMinimisedOwner,
         "X.forward=1 O.forward=1 minimise=1 O.iconic=1 B.visible=0 B.style=0 lap=B front=X "
         "restore=1 restored.B.visible=1 restored.front=O restored.lap=O",
         "X.forward=1 O.forward=1 minimise=1 O.iconic=1 B.visible=1 B.style=1 lap=B front=B "
         "restore=1 restored.B.visible=1 restored.front=O restored.lap=O"});
    cases.push_back(
        {"EnableWindow answers whether the window was disabled before; a disabled window "
         "takes no focus",
         enableWindowTellsTheStateBefore,
         "disable=0 enabled=0 style=1 disableAgain=1 setFocus=null setFocus.error=87 enable=1 "
         "enableAgain=0 enabledAgain=1",
         "disable=0 enabled=0 style=1 disableAgain=1 setFocus=null setFocus.error=0 enable=1 "
         "enableAgain=0 enabledAgain=1"});
    cases.push_back(
        {"shows posted to another program's window wait for its thread and are carried out "
         "in the order posted",
         postedShowsAreCarriedOutInOrder,
         "forward=1 minimise=1 restore=1 hide=1 busy.visible=1 busy.iconic=0 "
         "answered.visible=0 answered.iconic=0",
         ""});
}
