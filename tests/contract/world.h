// The world that the contract cases build and observe. One header, two
// implementations: world_sim.cpp over the simulated desktop (host build) and
// world_win32.cpp over the real system (Windows build, run under Wine or on
// Windows). Everything a case observes it reads with the Win32 calls that the
// product makes; the world only builds what those calls are asked about.
#pragma once

#include "platform/win32.h"

#include <functional>
#include <string>
#include <vector>

namespace world {

// The side the cases run on.
enum class Side { Simulated, Wine, Windows };
Side side();
const char* sideName();

// Before each case: the programs of the last case are ended, a fresh desktop.
void reset();

// A top-level window (or a child window) of another program. Texts are UTF-16
// units as they are, unpaired surrogates and NULs included.
struct WindowSpec {
    std::wstring title;
    std::wstring className = L"ContractWindow";
    DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    DWORD exStyle = 0;
    int owner = -1;   // index of an earlier window of the same program
    int parent = -1;  // index of an earlier window: this one is its child (WS_CHILD)
};

struct Program {
    DWORD processId = 0;
    std::vector<HWND> windows;  // in the order asked for; null when one failed
};

// Starts another program (the e2e fixture) that opens these windows in order,
// each shown as its style says, and waits until they are open.
Program openProgram(const std::vector<WindowSpec>& windows);
// Ends the program at once, as a task manager would; its windows go with it.
void endProgram(const Program& program);
// The file name of the other program's image ("velmora_fixture.exe").
std::wstring programFileName();

// A program that ShellExecuteW can start: the file and parameters to hand
// it, and the title of the one window it opens.
struct Startable {
    std::wstring file;
    std::wstring parameters;
    std::wstring windowTitle;
};
Startable startableProgram(const std::wstring& windowTitle);

// The window's own program cloaks it, or shows it again (DwmSetWindowAttribute
// with DWMWA_CLOAK): the window manager keeps it off the screen although
// user32 still calls it visible. For windows of this process.
void cloakOwnWindow(HWND window, bool cloaked);
// The program, with its window in front, calls LockSetForegroundWindow on
// that window's thread: LSFW_LOCK, or LSFW_UNLOCK when `lock` is false.
// Tells whether the call answered nonzero.
bool lockForeground(const Program& program, bool lock);
// The program taps a key of its own (F24) while its window is in front:
// input that is not ours, as the user's typing there is. Tells whether the
// key reached that window.
bool programTapsKey(const Program& program);
// The program stops answering: the thread of the window takes no message
// for about `ms` milliseconds, as a program busy or stuck.
void stopAnswering(HWND window, DWORD ms);
// Waits until that thread answers again and has handled what was posted to it.
void waitUntilAnswering(HWND window);
// Makes the call and tells whether it waited for a thread that did not answer.
bool waitedForThread(const std::function<void()>& call);
// Time passes for the system (Sleep on the real one, the clock on the simulated one).
void letTimePass(DWORD ms);

// A string value (REG_SZ or REG_EXPAND_SZ) under HKEY_CURRENT_USER, in the
// key kContractKey, made if need be.
constexpr const wchar_t* kContractKey = L"Software\\Velmora Contract";
void setUserString(const std::wstring& name, DWORD type, const std::wstring& data);
// A named event of the session, made if need be, set or not; it lasts until
// the process ends.
void makeNamedEvent(const std::wstring& name, bool set);

// The file name of a DLL that lies beside this program and nowhere else (not
// in System32), as a file a web page saved beside it in Downloads: the e2e
// test copies one there, the simulated desktop makes one. Empty when none
// lies there (a run by hand).
std::wstring dllBesideUs();

// Our own process id (GetCurrentProcessId is no call of the product's).
DWORD ownProcessId();
// The ANSI code page that narrow texts are converted to.
unsigned ansiCodePage();

// ---- Owned windows and dialogs ---------------------------------------------------

// The program opens a box owned by `owner` (a window of it, or a box it
// opened before: a nested one), a WS_POPUP window of its own class
// "ContractBox", and shows it with SW_SHOW. A modal one disables its owner
// first and keeps it disabled while it is up, as DialogBox and the modal
// windows of WinForms or Qt do; a modeless one leaves it enabled.
HWND openBox(const Program& program, HWND owner, const std::wstring& title, bool modal);
// The program closes the box: it enables the owner again (for a modal box),
// then destroys the box.
void closeBox(const Program& program, HWND box);
// The program shows or hides its own window (ShowWindow, SW_SHOW or SW_HIDE,
// on its own thread).
void programShows(const Program& program, HWND window, bool shown);
// A key is typed (F24, which nothing answers): the window of the program
// whose queue took it, null when none of them did.
HWND typedKeyReached(const Program& program);

// Polls until the condition holds (at most 5 s); tells whether it holds.
// The simulated desktop answers at once, the real one some milliseconds later.
bool waitUntil(const std::function<bool()>& condition);

// Answers the next message box: when a box captioned `caption` shows, `look`
// is called with its window while it is up and the box is then answered with
// what `look` returns, as the user clicking that button.
void answerNextBox(const std::wstring& caption, std::function<int(HWND box)> look);
// Waits for the answer of the box to be given (and its watcher to end).
void boxAnswered();

}  // namespace world
