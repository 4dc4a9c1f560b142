// Test-only control of the simulated desktop behind the host stand-in.
// Tests build a desktop (processes, windows, desktops), set how the system
// refuses or fails, act as the user (keys, clicks, answers to boxes) and read
// what the product did that a person would notice.
//
// The recorders (foregroundRequests(), messageBoxes(), trayIcons() and the
// rest) return copies taken under the desktop's lock: the hook thread and the
// product's other threads may add to them while a test reads.
#pragma once

#include "platform/host/win32_stand_in.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sim {

// ---- The whole desktop ------------------------------------------------------

// A fresh desktop: no processes, no windows but the desktop window (class
// "#32769"), no shell window, no foreground window, the virtual-desktop manager
// available with desktop 0 current, foreground requests judged by Windows' own
// rules (ForegroundPolicy::WindowsRules; Wine's answer, every request granted,
// is ForegroundPolicy::Grant), the icon
// resource present, the clock at 1 s. Threads of ours blocked in GetMessageW
// are sent WM_QUIT and waited for, so no hook survives into the next test.
void reset();

// ---- Clock --------------------------------------------------------------------

int64_t now();             // virtual nanoseconds; Sleep(ms) adds ms * 1,000,000
void advance(int64_t ns);  // time passing without a Sleep of ours
// What the desktop does while a thread of ours sleeps (a window opens, the
// user clicks): `event` runs once, on the sleeping thread, at the end of the
// first Sleep of at least `atLeastMs` milliseconds.
void duringNextSleep(DWORD atLeastMs, std::function<void()> event);

// ---- Processes ----------------------------------------------------------------

// What a process grants the program, which runs at the user's ordinary
// (medium) integrity. The user's own programs grant every access. An elevated
// one (higher integrity: Task Manager for an administrator, installers,
// Registry Editor) refuses what would read it from below, PROCESS_VM_READ
// and PROCESS_QUERY_INFORMATION, and grants PROCESS_QUERY_LIMITED_INFORMATION,
// as protected processes do. Services of the system and programs of other
// accounts refuse every access (not openable).
struct ProcessSpec {
    std::wstring imagePath;  // full Win32 path, UTF-16 code units
    std::wstring exeFile;    // snapshot name; empty: the file name of imagePath
    bool openable = true;    // false: OpenProcess refuses every access
    bool elevated = false;   // higher integrity: only the limited query is granted
    bool pathReadable =
        true;  // QueryFullProcessImageNameW succeeds (paths of 260+ units fail anyway)
};
DWORD addProcess(const ProcessSpec& desc);
DWORD addProcess(const std::wstring& imagePath);
void setProcessOpenable(DWORD processId, bool openable);
void setProcessPathReadable(DWORD processId, bool readable);
void endProcess(DWORD processId);  // destroys its windows too
// The process ends (its windows with it) right after the next OpenProcess
// has given a handle to it, before anything is asked of that handle.
void endProcessOnceOpened(DWORD processId);
void failProcessSnapshot(bool fail);
int openProcessHandles();  // process and snapshot handles not yet closed

// ---- Windows ------------------------------------------------------------------

struct WindowSpec {
    std::wstring title;
    std::wstring className = L"SimWindow";
    DWORD style = WS_VISIBLE | WS_OVERLAPPEDWINDOW;
    DWORD exStyle = 0;
    HWND owner = nullptr;
    HWND parent = nullptr;  // a child window: GetAncestor(GA_ROOT) is not itself
    bool minimised = false;
    DWORD processId = 0;  // 0: a process of its own with the image path at the end
    int desktop = 0;      // virtual desktop
    std::wstring imagePath = L"C:\\Program Files\\Sim\\SimApp.exe";
};
// Opens a window of another program on top of the z-order. Its thread is a
// simulated one (no real thread), unique to the process.
HWND addWindow(const WindowSpec& desc);
// Convenience: a plain switchable window of a new process with that image.
HWND addAppWindow(const std::wstring& title, const std::wstring& imagePath);
// A window that goes while in front (closed, or its program ended) passes
// the foreground to its owner when that is shown and enabled, else to the
// next visible, restored, enabled window in z-order.
void destroyWindow(HWND window);
void setTitle(HWND window, const std::wstring& title);
void setStyle(HWND window, DWORD style);
void setMinimised(HWND window, bool minimised);
void setShellWindow(HWND window);
std::vector<HWND> zOrder();  // top-level windows, top first (message-only windows excluded)
int enumerations();          // EnumWindows calls since the reset
// The user brings a window forward by mouse: it becomes foreground and tops
// the z-order (a minimised one is restored). A click on a disabled window
// activates its group's enabled popup instead, as the system does for a
// window whose modal box is up. Like the user's key presses, it is the last input event: a
// key event of ours before it no longer counts.
void clickWindow(HWND window);
// The foreground changes with no window in front (locked workstation).
void clearForeground();

// The ANSI code page of narrow reads (GetWindowTextA, GetClassNameA): 1252,
// Western Windows', after reset; 1251 (Cyrillic) can be set too. False, and
// nothing changed, for a code page the desktop does not know.
bool setAnsiCodePage(unsigned codePage);
unsigned ansiCodePage();

// Faults of single windows.
void failTitleReads(HWND window, bool fail);  // GetWindowTextW/A give 0 and an empty text
void failClassReads(HWND window, bool fail);  // GetClassNameW/A give 0
// The window is destroyed after it has answered this many more queries of any
// kind (0: at the next query, before answering it).
void vanishAfterQueries(HWND window, int queries);
int queriesMade(HWND window);  // every stand-in call that named it

// A class name is an atom, which holds at most this many characters.
constexpr size_t kLongestClassName = 255;

// ---- Owned windows and dialogs --------------------------------------------------

// Another program's dialogs, as its own thread makes them. A box is a
// top-level window of the owner's process and thread, owned by `owner`
// (itself a box for a nested one: Save As, then "Replace it?"), shown, with
// WS_POPUP | WS_CAPTION | WS_SYSMENU.
//
// A modal one (DialogBox, MessageBox, and the modal windows of WinForms, Qt
// and Swing, which are of other classes) disables its owner while it is up.
// When its program is in front it is activated: the foreground, with the
// keyboard focus. Otherwise the system lets it take no foreground: it becomes
// its thread's active window and its group's last active popup, just above
// its owner in z-order, and its caption flashes.
HWND openModalDialog(HWND owner, const std::wstring& title,
                     const std::wstring& className = L"#32770");
HWND openMessageBox(HWND owner, const std::wstring& title);  // modal, "#32770"
// A modeless box (Find, Replace): owned, its owner stays enabled.
HWND openModelessBox(HWND owner, const std::wstring& title,
                     const std::wstring& className = L"#32770");
// The program ends the box: the owner of a modal one is enabled again, then
// the box is destroyed; the box that was active hands the activation to its
// owner (when it is shown and enabled), as Windows does.
void closeDialog(HWND dialog);
// The program shows or hides its own window (ShowWindow SW_SHOW / SW_HIDE on
// its own thread, "close to the tray"). Shown, it is activated when its
// program is in front; hidden, the active window hands the activation on.
void setVisible(HWND window, bool visible);
// The window the next typed key would reach: the keyboard focus of the
// foreground thread; null when nobody would get it (no foreground, or the
// active window is disabled).
HWND keyboardFocus();
// The window's thread's active window (null when the thread has none).
HWND activeWindowOf(HWND window);

// ---- Foreground requests --------------------------------------------------------

enum class ForegroundPolicy {
    Grant,               // every SetForegroundWindow succeeds, as on Wine
    Refuse,              // every request is refused
    GrantAfterKeyTap,    // granted only after a synthetic key event since the last request
                         // and the user's last input
    GrantWhileAttached,  // granted only while the caller's input is attached to the foreground
                         // thread
    // The system's own rules: granted when there is no foreground window, when
    // a window of ours is in front, after a key event of ours since the last
    // request and the user's last input, or while our input is attached to
    // the foreground thread; never while the program in front has locked the
    // foreground. A restore activates only when a request would be granted.
    WindowsRules
};
void setForegroundPolicy(ForegroundPolicy policy);
struct ForegroundRequest {
    HWND window;
    bool granted;
};
std::vector<ForegroundRequest> foregroundRequests();
// The program in front calls LockSetForegroundWindow(LSFW_LOCK): under the
// system's rules no other program's request is granted while it is in front,
// until the user presses Alt or clicks a window (or it unlocks).
void lockForegroundByFrontProgram();
void unlockForeground();
struct AttachCall {
    DWORD from;
    DWORD to;
    BOOL attach;
};
std::vector<AttachCall> attachCalls();
bool inputAttached();                // any attachment still in force
std::vector<HWND> flashedWindows();  // FlashWindow calls, in order
struct ShowCall {
    HWND window;
    int command;
    bool async = false;  // ShowWindowAsync
};
std::vector<ShowCall> showCalls();

// ---- Programs that stop answering ------------------------------------------------

// ShowWindowAsync posts the show to the window's thread, which carries it
// out when it next takes its messages, never while the caller is still in
// the call: another program's thread takes them whenever a thread of ours
// waits (Sleep, GetMessageW, MsgWaitForMultipleObjects), when the clock is
// advanced, before the user's next key or click, and at letProgramsAnswer;
// a window of one of our threads takes them when that thread waits. Shows
// are carried out in the order posted.
void letProgramsAnswer();
// The window's thread stops taking messages (it is busy or stuck) until
// answerAgain. A call that waits for that thread (ShowWindow) made by another
// thread is recorded as a wait on a hung window and reported at once, and
// returns instead of hanging; its command is queued like an asynchronous one.
// The shows posted to it wait until it answers again. IsHungAppWindow says so
// once the thread has not answered for 5 s of the clock.
void stopAnswering(HWND window);
// The thread answers again: the queued shows take effect in order, on the
// windows that still exist.
void answerAgain(HWND window);
struct HungWait {
    HWND window;
    std::string call;
};
std::vector<HungWait> hungWaits();
// Called outside the desktop's lock for each wait on a hung window with a
// message naming the call and the window; host tests fail on it.
void reportHungWaits(std::function<void(const std::string& message)> reporter);
size_t pendingShows();  // shows posted that no thread has carried out yet

// ---- Virtual desktops -----------------------------------------------------------

void setDesktopManagerAvailable(
    bool available);  // CoCreateInstance fails with REGDB_E_CLASSNOTREG when not
void setCurrentDesktop(int desktop);
void moveToDesktop(HWND window, int desktop);
// IsWindowOnCurrentVirtualDesktop gives TYPE_E_ELEMENTNOTFOUND, as for a window
// that the shell has no view of (one just started, some tool windows).
void failDesktopQuery(HWND window, bool fail);
int desktopQueries();  // calls made to the manager
bool comInitialised();
// The manager's objects belong to the shell's run that made them: after
// stopShell or restartShell every question to one of them fails with
// HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE), and while the shell is
// stopped CoCreateInstance fails with the same. Windows cloaked for being on
// another desktop stay cloaked meanwhile.
//
// Every object, new ones too, answers every question with that failure (say
// RPC_E_DISCONNECTED while CoCreateInstance still succeeds); S_OK: they answer.
void failEveryDesktopQuery(HRESULT failure);
// The shell restarts right after the manager has answered that many more
// questions (1 or more), between one question and the next.
void restartShellAfterDesktopQueries(int questions);
int desktopManagersMade();      // objects CoCreateInstance gave since the reset
int desktopManagerRequests();   // CoCreateInstance calls for one, made or refused
int desktopManagersHeld();      // of them, not yet released
int callsOnReleasedManagers();  // calls on an object after its last Release

// ---- Cloaking -------------------------------------------------------------------

// The window manager keeps a cloaked window off the screen although user32
// calls it visible. The shell cloaks store apps it has launched or suspended
// in the background (and every window on another virtual desktop); a program
// may cloak its own windows. DwmGetWindowAttribute(DWMWA_CLOAKED) gives the
// reasons (DWM_CLOAKED_SHELL, DWM_CLOAKED_APP), 0 for a window not cloaked.
enum class Cloaker { Shell, Program };
void cloakWindow(HWND window, Cloaker by);
void uncloakWindow(HWND window, Cloaker by);
// Without the window manager (a system without it, or without its module)
// every DwmGetWindowAttribute fails.
void setWindowManagerPresent(bool present);

// ---- Keyboard ----------------------------------------------------------------------

// A key event from the user's keyboard. Its scan code is the key's own for
// the keys the simulation names one (Tab 0x0F, either Alt 0x38), 0 for the
// others; the right Alt and Ctrl come marked extended. It runs through the installed
// low-level hooks, newest first, on the calling thread (the real system calls
// them on the hook's thread; the chain and its answers are the same). The
// message is WM_SYSKEYDOWN/UP for an Alt key or while an Alt key is down,
// WM_KEYDOWN/UP otherwise. Returns true when a hook swallowed it. An event
// that gets through updates the key state (either Alt key also sets VK_MENU)
// and reaches the foreground window. Swallowed or not, it is the user's last
// input event: a key event of ours before it no longer counts, and an Alt key
// ends a lock of the foreground.
bool pressKey(DWORD virtualKey, bool down);
// The same with a key of the right-hand group (the right Alt and Ctrl are such
// keys): its event carries LLKHF_EXTENDED.
bool pressExtendedKey(DWORD virtualKey, bool down);
void tapKey(DWORD virtualKey);  // down then up
// A key event that another program sends (the on-screen keyboard, remote-control
// and automation tools, through SendInput or keybd_event) with its own extra
// information: it carries LLKHF_INJECTED, names the virtual key alone (scan
// code 0, no extended mark) and otherwise goes as pressKey's, through the
// hooks to the key state and the foreground window. It is input that is not
// ours, as the user's typing is: a key event of ours before it no longer
// counts, and an Alt key-down ends a lock of the foreground (the person at
// the on-screen keyboard pressed Alt). Returns true when a hook swallowed it.
bool injectKey(DWORD virtualKey, bool down, ULONG_PTR extraInfo = 0);
bool keyIsDown(DWORD virtualKey);
int installedHooks();
std::vector<HHOOK> installedHookHandles();  // newest first
// The hook handle that the last CallNextHookEx named (null before any).
HHOOK lastChainedHook();
// While set, SetWindowsHookExW installs nothing and gives null.
void failHookInstallation(bool fail);
struct KeyDelivery {
    // The window with the keyboard focus that received it (the focus of the
    // foreground thread); null when it reached nobody (no foreground, or the
    // active window disabled while a modal box of it is up).
    HWND window;
    DWORD virtualKey;
    bool down;
    bool toMenu = false;  // the window was in its menu: the key went there, not to its text
    // What the message's lParam tells beside the key: its scan code, and
    // whether the code came after the 0xE0 prefix (the right Alt and Ctrl).
    DWORD scanCode = 0;
    bool extended = false;
};
std::vector<KeyDelivery> deliveredKeys();
// Menu mode, as the default window procedure keeps it: a window in front
// that has a system menu and gets Alt down, then Alt up with no other key
// between (a key-up counts too) opens its menu. A key a hook swallowed never
// reached it. The menu closes on Escape or another Alt key-up, and when the
// window loses the foreground. While a menu is open, SetForegroundWindow is
// refused under WindowsRules ("No menus are active" is one of its
// conditions); Grant keeps granting, as Wine does. GetGUIThreadInfo reports
// it with GUI_INMENUMODE.
bool inMenuMode(HWND window);
struct SyntheticKey {
    BYTE virtualKey;
    DWORD flags;
    BYTE scanCode = 0;
};
std::vector<SyntheticKey> syntheticKeys();  // keybd_event calls of the product

// ---- Keyboard settings ------------------------------------------------------------

// The user changes a keyboard setting (the Control Panel, Settings, the
// FilterKeys shortcut): the setting is stored and WM_SETTINGCHANGE, its
// wParam the SPI_SET... action, goes to every top-level window of ours, as
// SystemParametersInfo with SPIF_SENDCHANGE broadcasts it. SystemParametersInfoW
// reads them back.
void setKeyboardDelay(int delay);  // 0 (about 250 ms) to 3 (about 1 s)
void setFilterKeys(const FILTERKEYS& filterKeys);

// ---- Sleep, the lock screen, and hooks that Windows takes away ------------------

// Windows removes a low-level hook whose procedure did not answer within its
// time limit, and "on Windows 7 and later, the hook is silently removed
// without being called" (LowLevelKeyboardProc): it is called no more, nothing
// tells its thread, and UnhookWindowsHookEx on it fails with
// ERROR_INVALID_HOOK_HANDLE (1404) as for any handle that is not a hook.
void takeHookAway(HHOOK hook);
void takeHooksAway();  // every hook installed
int hooksTakenAway();
// The priority (THREAD_PRIORITY_...) of the thread that owns the newest hook,
// as it set it with SetThreadPriority; THREAD_PRIORITY_NORMAL unless it did.
int hookThreadPriority();
// The machine wakes from sleep: WM_POWERBROADCAST with PBT_APMRESUMEAUTOMATIC
// to every top-level window, then, when a person woke it, with
// PBT_APMRESUMESUSPEND. Posted to the windows of our own threads; message-only
// windows get none.
void resumeFromSleep(bool byUser = true);
// The session is locked or unlocked: WM_WTSSESSION_CHANGE (WTS_SESSION_LOCK
// or WTS_SESSION_UNLOCK, the session id in lParam) to each window registered
// with WTSRegisterSessionNotification, once however often it registered.
void lockSession();
void unlockSession();
constexpr DWORD kSessionId = 1;
int sessionNotificationWindows();  // windows registered, not yet unregistered
// A program started at logon may ask before the session's services run: the
// next `count` WTSRegisterSessionNotification calls fail with `error`
// (RPC_S_INVALID_BINDING, as Microsoft documents for that moment).
void refuseSessionNotifications(int count, DWORD error);
int sessionRegistrationAttempts();  // calls of WTSRegisterSessionNotification

// ---- Named events -----------------------------------------------------------------

// A named event of the session, made if need be, set or not. A fresh desktop
// has "Global\TermSrvReadyEvent" set: the session's services run and say so
// (Windows has it; Wine has none, see removeNamedEvent).
void setNamedEvent(const std::wstring& name, bool set);
void removeNamedEvent(const std::wstring& name);  // OpenEventW finds it no more
int openEventHandles();                           // from OpenEventW, not yet closed

// ---- Message boxes, dialogs, menus -----------------------------------------------

struct MessageBoxRecord {
    HWND owner;
    std::wstring text;
    std::wstring caption;
    UINT flags;
};
// The responder answers each box; without one every box is answered IDOK
// (IDNO for a Yes/No box).
void answerMessageBoxes(std::function<int(const MessageBoxRecord&)> responder);
std::vector<MessageBoxRecord> messageBoxes();

struct DialogControl {
    HWND control;
    std::wstring className;  // "Button", "Static"
    std::wstring text;
    RECT rect;  // screen coordinates
};
struct DialogRecord {
    HINSTANCE instance;
    int templateId;
    HWND owner;
    LPARAM parameter;
    HWND dialog;  // the dialog window while it was up
    // Where the template placed the dialog's frame and its controls, in
    // screen coordinates, before its procedure had the dialog.
    RECT frameAtStart;
    std::vector<DialogControl> controlsAtStart;
};
// The responder acts as the user while the modal dialog is up: it may send
// commands, pump the thread's queue (as the modal loop would) and so on. A
// dialog still open when it returns is ended with -1.
void answerDialogs(std::function<void(HWND dialog)> responder);
// The user clicks a control: input of ours, which lets a foreground request
// through as a key tap of ours does.
INT_PTR sendDialogCommand(HWND dialog, WORD commandId);
std::vector<DialogRecord> dialogs();
bool dialogEnded(HWND dialog);
// The welcome dialog's font draws every character this many pixels wide
// (6 unless set; its dialog units stay those of an average width of 6 and a
// height of 13 pixels). Other fonts draw 8 by 16.
void setDialogCharacterWidth(int pixels);
// The welcome dialog's template (dialog 101 of res/velmora.rc) as the
// simulated desktop lays the dialog out from it, in dialog units.
struct TemplateControl {
    std::wstring className;  // "Button", "Static"
    std::wstring text;
    int id;
    int x, y, cx, cy;
    DWORD style;
};
struct WelcomeTemplate {
    int cx, cy;
    std::vector<TemplateControl> controls;  // in tab order
};
WelcomeTemplate welcomeDialogTemplate();
int openDeviceContexts();  // taken with GetDC and not yet released

struct MenuItem {
    UINT flags;
    UINT_PTR id;
    std::wstring text;
};
struct MenuRecord {
    std::vector<MenuItem> items;
    UINT trackFlags;
    int x;
    int y;
    HWND owner;
    bool destroyed;  // DestroyMenu has been called for it since
    // Its owner was the foreground window when it opened: only then does a
    // click elsewhere close it.
    bool ownerInFront = false;
};
// The user picks an item id (0: clicks elsewhere). The pick reaches the owner
// as a posted WM_COMMAND, as the real menu does.
void answerMenus(std::function<UINT_PTR(const MenuRecord&)> responder);
std::vector<MenuRecord> menus();
void setCursorPos(int x, int y);

// Every PostMessageW, to windows of ours or others, in order; a menu's
// command, which the menu posts to its owner, among them.
struct PostedMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<PostedMessage> postedMessages();

// Dispatches every message waiting in the calling thread's queue (what a
// modal loop does while a box, menu or dialog is up). Returns how many.
int pumpThreadMessages();
int queuedMessages();             // messages waiting in the calling thread's queue
int threadsWaitingForMessages();  // real threads of ours blocked in GetMessageW
// Every real thread of ours that owns a hook is blocked in GetMessageW with
// nothing left to take: what the hook procedure posted has been handled.
bool hookThreadsIdle();
// The window's thread is blocked in GetMessageW with nothing left to take:
// whatever was posted to it has been handled.
bool windowThreadIdle(HWND window);

// ---- Shell ---------------------------------------------------------------------------

// ShellExecuteW finds a file given by full path there and nowhere else; a
// file named without a full path it seeks as the shell does ("Finding an
// Application Executable"): the current directory first, then the Windows
// folder, System32 and the App Paths registrations (the user's, then the
// machine's); a name without an extension also with .com, .exe, .bat and
// .cmd. A program file it finds starts (see addProgramFile); anything else
// is SE_ERR_FNF (2).
struct ShellExecuteRecord {
    HWND owner;
    std::wstring verb;  // empty for no verb
    std::wstring file;
    std::wstring parameters;
    std::wstring directory;
    int showCommand;
};
std::vector<ShellExecuteRecord> shellExecutions();
// A program file that the shell can start (its folder is made if need be):
// starting it starts a process with that image path and snapshot name and
// opens a window with the title and class, which comes to the front.
void addProgramFile(const std::wstring& imagePath, const std::wstring& exeFile,
                    const std::wstring& windowTitle, const std::wstring& windowClass);

// ---- Files, the system's folders and DLLs, the registry ----------------------------

// Files by full path, letter case aside. A fresh desktop has the Windows
// folder C:\Windows, System32 (C:\Windows\System32) holding dwmapi.dll and
// wtsapi32.dll, and the program's own folder with its exe; the current
// directory is that folder, as when a double-click started it.
void addFile(const std::wstring& path);  // a file that is no program (a DLL, a document)
void removeFile(const std::wstring& path);
void setCurrentDirectory(const std::wstring& path);
// LoadLibraryExW finds a DLL named without a folder in System32 alone with
// LOAD_LIBRARY_SEARCH_SYSTEM32, otherwise in the program's folder, System32,
// the Windows folder and the current directory, in this order. Only the
// DLLs of System32 that the simulation knows export functions: dwmapi.dll
// its DwmGetWindowAttribute, wtsapi32.dll its WTSRegisterSessionNotification
// and WTSUnRegisterSessionNotification, each answering as the call itself.
// An older system's DLL may lack one: GetProcAddress then fails.
void removeExport(const std::wstring& dll, const std::string& function);
std::vector<std::wstring> loadedLibraries();  // paths LoadLibraryExW loaded, in order
// A string value (REG_SZ or REG_EXPAND_SZ) of HKEY_CURRENT_USER or
// HKEY_LOCAL_MACHINE; an empty name is the key's default value. RegGetValueW
// expands a REG_EXPAND_SZ value unless told not to, with the session's
// SystemRoot and windir (C:\Windows), ProgramFiles (C:\Program Files) and
// LOCALAPPDATA (C:\Users\User\AppData\Local); other names stay as written.
void setRegistryString(HKEY root, const std::wstring& subKey, const std::wstring& name, DWORD type,
                       const std::wstring& data);

struct TrayIcon {
    HWND window;
    UINT id;
    UINT flags;
    UINT callbackMessage;
    HICON icon;
    std::wstring tip;
    DWORD cbSize;
    UINT version;  // the notification version the icon was given
};
std::vector<TrayIcon> trayIcons();  // icons currently in the notification area
// The shell ends (a crash, an update): the notification area forgets every
// icon and refuses every request until the shell runs again, and the
// virtual-desktop manager's objects answer no more (see above).
void stopShell();
// The shell runs again with an empty notification area and broadcasts its
// registered message "TaskbarCreated" to the top-level windows (stops it
// first when it runs).
void restartShell();
// The shell answers Shell_NotifyIconW in its own time: each call first runs
// `wait` (given the command) on the caller's thread, then the notification
// area acts. Null: it answers at once.
void delayNotifyIconAnswers(std::function<void(DWORD command)> wait);

void setIconResourcePresent(bool present);  // LoadIconW of group 103

// ---- Kernel objects -------------------------------------------------------------------

// Another process of this session holds a mutex of that name.
void addForeignMutex(const std::wstring& name);
// The next CreateMutexW fails with that error code.
void failNextMutexCreation(DWORD error);
bool mutexHeld(const std::wstring& name);

// ---- Our own process ----

// The program's own module (what GetModuleHandleW(nullptr) gives) and process.
HINSTANCE moduleHandle();
DWORD ownProcessId();

// ---- Our own windows --------------------------------------------------------------------

// The window of that class made by the product (nullptr when none).
HWND findOwnWindow(const std::wstring& className);
bool isMessageOnly(HWND window);

}  // namespace sim
