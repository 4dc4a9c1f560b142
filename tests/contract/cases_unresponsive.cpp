// Contract cases about a program that stops answering: which calls on its
// window wait for its thread, what a posted show does, and when the system
// calls the window hung.
#include "contract/contract.h"

namespace {

constexpr DWORD kHangMs = 3000;

HWND openHungWindow(const wchar_t* title) {
    world::Program program = world::openProgram({world::WindowSpec{title}});
    HWND window = program.windows[0];
    world::stopAnswering(window, kHangMs);
    return window;
}

// Microsoft documents under ShowWindowAsync that a program showing another
// program's window can hang with a program that does not answer.
std::string showWindowWaits() {
    HWND window = openHungWindow(L"Contract hung ShowWindow");
    std::string out;
    note(out, "waited", world::waitedForThread([&] { ShowWindow(window, SW_MINIMIZE); }));
    world::waitUntilAnswering(window);
    note(out, "iconic", world::waitUntil([&] { return IsIconic(window) != 0; }));
    return out;
}

// Posted: it returns at once and the window changes only when its thread
// takes the show.
std::string showWindowAsyncIsPosted() {
    HWND window = openHungWindow(L"Contract hung ShowWindowAsync");
    std::string out;
    BOOL started = FALSE;
    note(out, "waited",
         world::waitedForThread([&] { started = ShowWindowAsync(window, SW_MINIMIZE); }));
    note(out, "started", started != 0);
    note(out, "iconic.hung", IsIconic(window));
    world::waitUntilAnswering(window);
    note(out, "iconic.after", world::waitUntil([&] { return IsIconic(window) != 0; }));
    return out;
}

// What the switcher asks about a window and does to one not minimised.
std::string queriesDoNotWait() {
    HWND window = openHungWindow(L"Contract hung queries");
    bool waited = world::waitedForThread([&] {
        char narrowText[256];
        wchar_t wide[256];
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        IsWindow(window);
        IsWindowVisible(window);
        IsIconic(window);
        GetWindowTextA(window, narrowText, 256);
        GetWindowTextLengthW(window);
        GetWindowTextW(window, wide, 256);
        GetClassNameW(window, wide, 256);
        GetClassNameA(window, narrowText, 256);
        GetWindowLongW(window, GWL_STYLE);
        GetAncestor(window, GA_ROOTOWNER);
        GetWindowPlacement(window, &placement);
        GetWindowThreadProcessId(window, nullptr);
        FlashWindow(window, TRUE);
    });
    std::string out;
    note(out, "waited", waited);
    world::waitUntilAnswering(window);
    return out;
}

// The foreground moved while the calling thread's input is attached to that
// of the hung window in front: the request waits for that thread.
std::string attachedRequestWaits() {
    world::Program program = world::openProgram({world::WindowSpec{L"Contract hung in front"}});
    HWND front = program.windows[0];
    HWND own = openOwnWindow(L"Contract own target", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr);
    keybd_event(0x87, 0, 0, 0);  // F24: leave of ours to move the foreground
    keybd_event(0x87, 0, KEYEVENTF_KEYUP, 0);
    SetForegroundWindow(front);
    std::string out;
    note(out, "front", world::waitUntil([&] { return GetForegroundWindow() == front; }));
    world::stopAnswering(front, kHangMs);
    const DWORD ownThread = GetCurrentThreadId();
    const DWORD frontThread = GetWindowThreadProcessId(front, nullptr);
    note(out, "attach.waited",
         world::waitedForThread([&] { AttachThreadInput(ownThread, frontThread, TRUE); }));
    note(out, "request.waited", world::waitedForThread([&] { SetForegroundWindow(own); }));
    AttachThreadInput(ownThread, frontThread, FALSE);
    world::waitUntilAnswering(front);
    DestroyWindow(own);
    return out;
}

// The system's verdict comes only after 5 s without an answer.
std::string hungAfterFiveSeconds() {
    world::Program program = world::openProgram({world::WindowSpec{L"Contract hung verdict"}});
    HWND window = program.windows[0];
    world::stopAnswering(window, 8000);
    std::string out;
    note(out, "at.once", IsHungAppWindow(window));
    world::letTimePass(6000);
    note(out, "after.6s", IsHungAppWindow(window));
    world::waitUntilAnswering(window);
    note(out, "answering", IsHungAppWindow(window));
    return out;
}

}  // namespace

void addUnresponsiveCases(std::vector<ContractCase>& cases) {
    cases.push_back(
        {"ShowWindow on a window whose program does not answer waits until it "
         "answers, then the window is minimised",
         showWindowWaits, "waited=1 iconic=1", ""});
    cases.push_back(
        {"ShowWindowAsync on a window whose program does not answer returns at once "
         "and the window is minimised when it answers again",
         showWindowAsyncIsPosted, "waited=0 started=1 iconic.hung=0 iconic.after=1", ""});
    cases.push_back(
        {"the queries of the switch, and the flash, do not wait for a program that "
         "does not answer",
         queriesDoNotWait, "waited=0", ""});
    cases.push_back(
        {"a foreground request while attached to the input of a hung window in "
         "front waits for it; the attachment itself does not",
         attachedRequestWaits, "front=1 attach.waited=0 request.waited=1", ""});
    cases.push_back(
        {"IsHungAppWindow says a window is hung after 5 s without an answer, and no "
         "longer once it answers",
         hungAfterFiveSeconds, "at.once=0 after.6s=1 answering=0", ""});
}
