// Contract cases about the foreground, where a switch is won or lost: who may
// take it and what a key event or attached input changes, restoring another
// program's minimised window, where the foreground goes when the window in
// front is minimised or hidden, the tray's message-only window, and what
// FlashWindow tells.
#include "contract/contract.h"

namespace {

HWND front() {
    return GetForegroundWindow();
}

// Another program's window shows in front once its own thread has handled
// the activation; a refusal needs no wait.
bool grantedAndInFront(BOOL granted, HWND window) {
    return granted && world::waitUntil([&] { return front() == window; });
}

// Requests of ours: with no input of ours since another program took the
// foreground; with our input attached to the foreground thread; after a key
// tap; and with a window of ours in front, without input.
// https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-setforegroundwindow
// (Remarks: "at least one of the following conditions is true": the calling
// process is the foreground process, there is no foreground window, the
// calling process received the last input event, ...)
std::string foregroundRights() {
    world::Program program = world::openProgram(
        {world::WindowSpec{L"Contract rights A"}, world::WindowSpec{L"Contract rights B"}});
    HWND a = program.windows[0], b = program.windows[1];
    HWND own = openOwnWindow(L"Contract rights own", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr);
    HWND ownToo =
        openOwnWindow(L"Contract rights own too", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr);
    Names names = {{a, "A"}, {b, "B"}, {own, "O"}, {ownToo, "P"}};
    std::string out;
    note(out, "A.keyed", bringForward(a));
    note(out, "B.noInput", grantedAndInFront(SetForegroundWindow(b), b));
    note(out, "front", which(front(), names));
    const DWORD ownThread = GetCurrentThreadId();
    const DWORD frontThread = GetWindowThreadProcessId(front(), nullptr);
    note(out, "attach", AttachThreadInput(ownThread, frontThread, TRUE) ? 1 : 0);
    BOOL grantedWhileAttached = SetForegroundWindow(b);
    AttachThreadInput(ownThread, frontThread, FALSE);
    note(out, "B.attached", grantedAndInFront(grantedWhileAttached, b));
    note(out, "front", which(front(), names));
    note(out, "A.keyed", bringForward(a));
    note(out, "O.keyed", bringForward(own));
    note(out, "P.oursInFront", grantedAndInFront(SetForegroundWindow(ownToo), ownToo));
    note(out, "A.oursInFront", grantedAndInFront(SetForegroundWindow(a), a));
    DestroyWindow(ownToo);
    DestroyWindow(own);
    return out;
}

// The user minimised another program's window; a restore after a key tap
// of ours activates it, SetForegroundWindow alone leaves it minimised.
// https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-showwindow
// (SW_RESTORE: "Activates and displays the window"; SW_MINIMIZE: "activates
// the next top-level window in the Z order")
std::string restoreOfAnotherProgramsMinimisedWindow() {
    world::Program program = world::openProgram(
        {world::WindowSpec{L"Contract restore A"}, world::WindowSpec{L"Contract restore B"}});
    HWND a = program.windows[0], b = program.windows[1];
    Names names = {{a, "A"}, {b, "B"}};
    std::string out;
    bringForward(a);
    note(out, "B.forward", bringForward(b));
    ShowWindow(b, SW_MINIMIZE);
    world::waitUntil([&] { return IsIconic(b) && front() == a; });
    note(out, "minimised.front", which(front(), names));
    tapHarmlessKey();
    note(out, "restore.wasVisible", ShowWindow(b, SW_RESTORE) ? 1 : 0);
    world::waitUntil([&] { return !IsIconic(b) && front() == b; });
    settle(names);
    note(out, "restored.iconic", IsIconic(b) ? 1 : 0);
    note(out, "restored.front", which(front(), names));
    note(out, "restored.order", enumerationOrder(names));
    ShowWindow(b, SW_MINIMIZE);
    world::waitUntil([&] { return IsIconic(b) && front() == a; });
    tapHarmlessKey();
    note(out, "requested", grantedAndInFront(SetForegroundWindow(b), b));
    note(out, "requested.iconic", IsIconic(b) ? 1 : 0);
    return out;
}

// Three windows in front of each other; the first is hidden, then the one
// that came forward is minimised. The hidden and the minimised window keep
// their places in the z-order; each time the next visible, restored window
// is activated and rises.
// https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-showwindow
// (SW_HIDE: "Hides the window and activates another window")
std::string foregroundAfterTheFrontWindowGoes() {
    std::string out;
    const Names names = openThreeStacked(L"Contract leaving", out);
    HWND a = names[0].first, b = names[1].first;
    ShowWindow(a, SW_HIDE);
    world::waitUntil([&] { return front() != a; });
    settle(names);
    note(out, "hidden.front", which(front(), names));
    note(out, "hidden.order", enumerationOrder(names));
    ShowWindow(b, SW_MINIMIZE);
    world::waitUntil([&] { return front() != b; });
    settle(names);
    note(out, "minimised.front", which(front(), names));
    note(out, "minimised.order", enumerationOrder(names));
    return out;
}

// A message-only window asked into the foreground after a key tap of ours and
// with a window of ours in front. No page says that it can or cannot be the
// foreground window; that it cannot is inferred from two that together do:
// https://learn.microsoft.com/cpp/mfc/reference/cwnd-class#setforegroundwindow
// ("The foreground window applies only to top-level windows") and
// https://devblogs.microsoft.com/oldnewthing/20171218-00/?p=97595 (message-only
// windows "are internally treated as child windows of HWND_MESSAGE and
// therefore are not considered top-level"); also
// https://learn.microsoft.com/windows/win32/winmsg/window-features
// (Message-Only Windows: "not visible, has no z-order, cannot be enumerated")
std::string messageOnlyWindowAndTheForeground() {
    world::Program program = world::openProgram({world::WindowSpec{L"Contract tray other"}});
    HWND a = program.windows[0];
    HWND tray = openOwnWindow(L"Contract tray", 0, 0, HWND_MESSAGE);
    HWND own = openOwnWindow(L"Contract tray own", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr);
    Names names = {{a, "A"}, {tray, "M"}, {own, "O"}};
    std::string out;
    bringForward(a);
    tapHarmlessKey();
    note(out, "keyed", SetForegroundWindow(tray) ? 1 : 0);
    note(out, "front", which(front(), names));
    note(out, "O.forward", bringForward(own));
    note(out, "oursInFront", SetForegroundWindow(tray) ? 1 : 0);
    note(out, "front", which(front(), names));
    DestroyWindow(own);
    DestroyWindow(tray);
    return out;
}

// What owns the tray's menu: a hidden top-level tool window of ours, asked
// into the foreground after a key tap with another program in front, then
// with a window of ours in front; when it goes while in front, the next
// window in z-order is activated.
// https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-trackpopupmenu
// (Remarks: "the current window must be the foreground window before the
// application calls TrackPopupMenu")
// https://learn.microsoft.com/windows/win32/winmsg/window-features (Window
// Destruction: "If the window being destroyed is the active window, both the
// active and focus states are transferred to another window. The window that
// becomes the active window is the next window, as determined by the ALT+ESC
// key combination.")
std::string hiddenWindowOfOursAndTheForeground() {
    world::Program program = world::openProgram({world::WindowSpec{L"Contract hidden other"}});
    HWND a = program.windows[0];
    HWND own = openOwnWindow(L"Contract hidden own", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr);
    HWND hidden = openOwnWindow(L"", WS_POPUP, WS_EX_TOOLWINDOW, nullptr);
    Names names = {{a, "A"}, {hidden, "H"}, {own, "O"}};
    std::string out;
    bringForward(a);
    tapHarmlessKey();
    note(out, "keyed", SetForegroundWindow(hidden) ? 1 : 0);
    note(out, "front", which(front(), names));
    note(out, "O.forward", bringForward(own));
    note(out, "oursInFront", SetForegroundWindow(hidden) ? 1 : 0);
    note(out, "front", which(front(), names));
    note(out, "visible", IsWindowVisible(hidden) ? 1 : 0);
    DestroyWindow(hidden);
    world::waitUntil([&] { return front() == own; });
    note(out, "gone.front", which(front(), names));
    DestroyWindow(own);
    return out;
}

// The program in front ends: its window goes with it, and the next window in
// z-order is activated, as when the active window is destroyed (the same
// Window Destruction text as above; that a program's end does the same is
// inferred). A opens last, on top of B, and is then brought forward; B is not
// brought forward first: the foreground names a window brought forward
// before its own thread has raised it, and under Wine that raise comes in the
// thread's own time, on a loaded machine after A was brought forward (B then
// stayed above A in front), or not within seconds.
std::string foregroundAfterTheProgramInFrontEnds() {
    world::Program behind = world::openProgram({world::WindowSpec{L"Contract ends B"}});
    world::Program ending = world::openProgram({world::WindowSpec{L"Contract ends A"}});
    HWND a = ending.windows[0], b = behind.windows[0];
    Names names = {{a, "A"}, {b, "B"}};
    std::string out;
    note(out, "A.forward", bringForward(a));
    settle(names);
    note(out, "order", enumerationOrder(names));
    world::endProgram(ending);
    world::waitUntil([&] { return front() == b; });
    note(out, "ended.front", which(front(), names));
    note(out, "ended.order", enumerationOrder(names));
    return out;
}

// Another program's window that we minimised, restored by ShowWindowAsync
// with no input of ours since our last request: restored, but another
// program's window in front keeps the foreground, as a request would be
// refused. Its own thread carries the restore out.
// https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-showwindowasync
// https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-setforegroundwindow
// (Remarks: "An application cannot force a window to the foreground while
// the user is working with another window")
std::string asyncRestoreWithNoInputOfOurs() {
    world::Program inFront = world::openProgram({world::WindowSpec{L"Contract async A"}});
    world::Program restored = world::openProgram({world::WindowSpec{L"Contract async B"}});
    HWND a = inFront.windows[0], b = restored.windows[0];
    Names names = {{a, "A"}, {b, "B"}};
    std::string out;
    bringForward(b);
    note(out, "A.forward", bringForward(a));
    ShowWindow(b, SW_MINIMIZE);
    world::waitUntil([&] { return IsIconic(b) != FALSE; });
    note(out, "minimised.front", which(front(), names));
    note(out, "async", ShowWindowAsync(b, SW_RESTORE) ? 1 : 0);
    world::waitUntil([&] { return !IsIconic(b); });
    world::letTimePass(500);
    note(out, "restored.iconic", IsIconic(b) ? 1 : 0);
    note(out, "restored.front", which(front(), names));
    return out;
}

// A key tap of ours, then a key of the program in front (as the user's typing
// there): the tap no longer makes us the process that "received the last
// input event", so a request is refused until we tap again.
// https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-setforegroundwindow
// (Remarks: "The calling process received the last input event")
// https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-allowsetforegroundwindow
// (Remarks: the process given the right "loses the ability to set the
// foreground window the next time the user generates input, unless the input
// is directed at that process")
std::string keyTapOfOursThenAnotherProgramsKey() {
    world::Program program = world::openProgram(
        {world::WindowSpec{L"Contract last input A"}, world::WindowSpec{L"Contract last input B"}});
    HWND a = program.windows[0], b = program.windows[1];
    Names names = {{a, "A"}, {b, "B"}};
    std::string out;
    note(out, "A.forward", bringForward(a));
    tapHarmlessKey();
    note(out, "theirKey", world::programTapsKey(program) ? 1 : 0);
    note(out, "B.afterTheirKey", grantedAndInFront(SetForegroundWindow(b), b));
    note(out, "front", which(front(), names));
    note(out, "B.keyedAgain", bringForward(b));
    note(out, "front", which(front(), names));
    return out;
}

// The program in front locks the foreground: a request of ours is refused
// even right after a key tap of ours; once it unlocks, the tap is enough.
// https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-locksetforegroundwindow
// ("The foreground process can call the LockSetForegroundWindow function to
// disable calls to the SetForegroundWindow function")
// https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-setforegroundwindow
// (Remarks, all of which must hold: "The foreground process has not disabled
// calls to SetForegroundWindow by a previous call to the
// LockSetForegroundWindow function")
std::string frontProgramLocksTheForeground() {
    world::Program program = world::openProgram(
        {world::WindowSpec{L"Contract locked A"}, world::WindowSpec{L"Contract locked B"}});
    HWND a = program.windows[0], b = program.windows[1];
    Names names = {{a, "A"}, {b, "B"}};
    std::string out;
    note(out, "A.forward", bringForward(a));
    note(out, "lock", world::lockForeground(program, true) ? 1 : 0);
    tapHarmlessKey();
    note(out, "B.locked", grantedAndInFront(SetForegroundWindow(b), b));
    note(out, "front", which(front(), names));
    // Only the program in front unlocks: what the call answers elsewhere is
    // not documented.
    if (front() == a) note(out, "unlock", world::lockForeground(program, false) ? 1 : 0);
    note(out, "B.unlocked", bringForward(b));
    note(out, "front", which(front(), names));
    return out;
}

// FlashWindow answers whether the caption was drawn active before: so for
// the window in front, and after each inverting flash the other way round;
// FALSE puts the caption back.
// https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-flashwindow
// (Return value: "If the window caption was drawn as active before the call,
// the return value is nonzero")
std::string flashWindowTellsTheCaptionBefore() {
    world::Program program = world::openProgram(
        {world::WindowSpec{L"Contract flash A"}, world::WindowSpec{L"Contract flash B"}});
    HWND a = program.windows[0], b = program.windows[1];
    std::string out;
    note(out, "A.forward", bringForward(a));
    note(out, "A.invert", FlashWindow(a, TRUE) ? 1 : 0);
    note(out, "A.invertAgain", FlashWindow(a, TRUE) ? 1 : 0);
    note(out, "A.restore", FlashWindow(a, FALSE) ? 1 : 0);
    note(out, "B.invert", FlashWindow(b, TRUE) ? 1 : 0);
    note(out, "B.invertAgain", FlashWindow(b, TRUE) ? 1 : 0);
    return out;
}

}  // namespace

void addForegroundCases(std::vector<ContractCase>& cases) {
    cases.push_back(
        {"another program in front refuses a request with no input of ours; attached input, a "
         "key tap or a window of ours in front lets it through",
         foregroundRights,
         "A.keyed=1 B.noInput=0 front=A attach=1 B.attached=1 front=B A.keyed=1 O.keyed=1 "
         "P.oursInFront=1 A.oursInFront=1",
         "A.keyed=1 B.noInput=1 front=B attach=1 B.attached=1 front=B A.keyed=1 O.keyed=1 "
         "P.oursInFront=1 A.oursInFront=1"});
    cases.push_back(
        {"restoring another program's minimised window after a key tap activates it and raises "
         "it; SetForegroundWindow alone leaves it minimised",
         restoreOfAnotherProgramsMinimisedWindow,
         "B.forward=1 minimised.front=A restore.wasVisible=1 restored.iconic=0 restored.front=B "
         "restored.order=BA requested=1 requested.iconic=1",
         "B.forward=1 minimised.front=B restore.wasVisible=1 restored.iconic=0 restored.front=B "
         "restored.order=BA requested=1 requested.iconic=1"});
    cases.push_back(
        {"when the window in front is hidden or minimised the next visible window in z-order "
         "takes the foreground and rises; the one that went keeps its place",
         foregroundAfterTheFrontWindowGoes,
         "A.forward=1 order=ABC hidden.front=B hidden.order=BAC minimised.front=C "
         "minimised.order=CBA",
         "A.forward=1 order=ABC hidden.front=B hidden.order=ABC minimised.front=B "
         "minimised.order=ABC"});
    cases.push_back({"a message-only window never takes the foreground, whoever asks",
                     messageOnlyWindowAndTheForeground,
                     "keyed=0 front=A O.forward=1 oursInFront=0 front=O",
                     "keyed=1 front=M O.forward=1 oursInFront=1 front=M"});
    cases.push_back(
        {"a hidden top-level window of ours takes the foreground on the terms of any window of "
         "ours, and when it goes in front the next window is activated",
         hiddenWindowOfOursAndTheForeground,
         "keyed=1 front=H O.forward=1 oursInFront=1 front=H visible=0 gone.front=O",
         "keyed=1 front=H O.forward=1 oursInFront=1 front=H visible=0 gone.front=A"});
    cases.push_back({"when the program in front ends, the next window in z-order takes the front",
                     foregroundAfterTheProgramInFrontEnds,
                     "A.forward=1 order=AB ended.front=B ended.order=B",
                     "A.forward=1 order=AB ended.front=null ended.order=B"});
    cases.push_back(
        {"ShowWindowAsync restores another program's minimised window with no input of ours but "
         "leaves the window in front there",
         asyncRestoreWithNoInputOfOurs,
         "A.forward=1 minimised.front=A async=1 restored.iconic=0 restored.front=A",
         "A.forward=1 minimised.front=A async=1 restored.iconic=0 restored.front=B"});
    cases.push_back(
        {"a key tap of ours no longer lets a request through once another program in front has "
         "had a key; a new tap does",
         keyTapOfOursThenAnotherProgramsKey,
         "A.forward=1 theirKey=1 B.afterTheirKey=0 front=A B.keyedAgain=1 front=B",
         "A.forward=1 theirKey=1 B.afterTheirKey=1 front=B B.keyedAgain=1 front=B"});
    cases.push_back(
        {"while the program in front has locked the foreground no request of ours goes through, "
         "a key tap of ours before it neither; once it unlocks, a tap does",
         frontProgramLocksTheForeground,
         "A.forward=1 lock=1 B.locked=0 front=A unlock=1 B.unlocked=1 front=B",
         "A.forward=1 lock=1 B.locked=1 front=B B.unlocked=1 front=B"});
    cases.push_back({"FlashWindow tells whether the window's caption was drawn active before",
                     flashWindowTellsTheCaptionBefore,
                     "A.forward=1 A.invert=1 A.invertAgain=0 A.restore=1 B.invert=0 "
                     "B.invertAgain=1",
                     "A.forward=1 A.invert=0 A.invertAgain=0 A.restore=0 B.invert=0 "
                     "B.invertAgain=0"});
}
