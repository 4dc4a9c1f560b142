// The simulated desktop's state, shared by the stand-in's files. One mutex
// guards all of it; product code (procedures, callbacks, responders) is never
// called while it is held.
#pragma once

#include "platform/host/simulated_desktop.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sim::detail {

struct Window {
    std::wstring title;
    std::wstring className;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND owner = nullptr;
    HWND parent = nullptr;
    bool minimised = false;
    bool messageOnly = false;
    bool flashInverted = false;  // FlashWindow drew its caption the other way round
    DWORD processId = 0;
    DWORD threadId = 0;
    int desktop = 0;
    WNDPROC procedure = nullptr;        // windows of our own
    DLGPROC dialogProcedure = nullptr;  // dialogs of our own
    bool failTitle = false;
    bool failClass = false;
    bool failDesktop = false;
    DWORD cloakedBy = 0;   // DWM_CLOAKED_APP, DWM_CLOAKED_SHELL: set by its program, by the shell
    int vanishAfter = -1;  // answered queries left before it goes; -1: never
    RECT rect = {0, 0, 0, 0};  // the screen's coordinates, or its parent's client's
    HFONT font = nullptr;      // what WM_SETFONT gave it
    // Of a window that owns others, the one of its group activated last (its
    // owned windows, theirs, or itself); null: itself.
    HWND lastActivePopup = nullptr;
    bool hiddenWithOwner = false;  // hidden because its owner was minimised
    bool modal = false;            // its owner is disabled while it is up
};

// A font of the stand-in: every character is drawn characterWidth pixels wide.
struct Font {
    int characterWidth = 0;
    int height = 0;
};

struct DeviceContext {
    HWND window = nullptr;
    HGDIOBJ font = nullptr;
};

struct Process {
    std::wstring imagePath;
    std::wstring exeFile;
    bool openable = true;
    bool elevated = false;
    bool endsOnceOpened = false;
    bool pathReadable = true;
    DWORD threadId = 0;
    DWORD parentId = 0;
};

struct SnapshotEntry {
    DWORD processId;
    DWORD parentId;
    std::wstring exeFile;
};

enum class ObjectKind { Process, Snapshot, Mutex, Event };

// A kernel handle of ours: an opened process, a snapshot or a mutex.
struct KernelObject {
    ObjectKind kind = ObjectKind::Process;
    DWORD processId = 0;
    DWORD access = 0;        // what the handle of a process was granted
    std::wstring imagePath;  // the path at opening, for a process that ends meanwhile
    std::vector<SnapshotEntry> entries;
    size_t cursor = 0;
    std::wstring mutexName;
    std::wstring eventName;  // events are named; their state is the session's (State::events)
};

struct Hook {
    HHOOK handle;
    HOOKPROC procedure;
    DWORD threadId;
};

struct DialogState {
    bool ended = false;
    INT_PTR result = 0;
};

struct Program {
    std::wstring imagePath;
    std::wstring exeFile;
    std::wstring windowTitle;
    std::wstring windowClass;
};

// One entry of the machine's file system. A file may be a program the shell
// can start (startable) or anything else (a DLL, a document).
struct File {
    bool folder = false;
    bool startable = false;
    Program program;
};

// A string value of the registry.
struct RegistryValue {
    DWORD type = 0;  // REG_SZ or REG_EXPAND_SZ
    std::wstring data;
};

// An object of the shell's virtual-desktop manager (sim_desktops.cpp).
struct DesktopManagerObject;
// Each run of the shell has a number of its own, never given twice.
uint64_t newShellRun();

// Everything a fresh desktop starts over with.
struct State {
    std::map<HWND, Window> windows;
    std::vector<HWND> zOrder;  // top-level, not message-only, top first
    std::map<HWND, int> queries;
    int enumerations = 0;  // EnumWindows calls
    HWND desktopWindow = nullptr;
    HWND messageWindow = nullptr;  // the parent of message-only windows, class "Message"
    HWND shellWindow = nullptr;
    HWND foreground = nullptr;
    // Each thread's active window and keyboard focus; a thread that loses the
    // foreground to another thread has neither.
    std::map<DWORD, HWND> activeWindows;
    std::map<DWORD, HWND> focusWindows;

    std::map<DWORD, Process> processes;
    std::map<DWORD, DWORD> strayThreads;  // simulated threads of process ids never added
    bool snapshotFails = false;
    std::map<HANDLE, KernelObject> objects;
    std::map<std::wstring, int> mutexHandles;  // name -> open handles of ours
    std::set<std::wstring> foreignMutexes;
    bool failNextMutex = false;
    DWORD nextMutexError = 0;

    unsigned ansiCodePage = 1252;  // of narrow reads: Western Windows' unless a test sets another

    ForegroundPolicy policy = ForegroundPolicy::WindowsRules;
    // A key event of ours, or the user's click in a dialog of ours, since the
    // last request and since the user's last input elsewhere: the last input
    // event was ours.
    bool keyTapSinceRequest = false;
    DWORD foregroundLockedBy = 0;  // the process that called LockSetForegroundWindow; 0: none
    std::vector<ForegroundRequest> foregroundRequests;
    std::vector<AttachCall> attachCalls;
    std::multiset<std::pair<DWORD, DWORD>> attachments;
    std::vector<HWND> flashedWindows;
    std::vector<ShowCall> showCalls;
    std::map<DWORD, int64_t> unansweringThreads;  // thread -> virtual ns since it stopped
    std::vector<ShowCall> pendingShows;           // posted, not yet taken by the window's thread
    std::vector<HungWait> hungWaits;
    std::function<void(const std::string&)> hungWaitReporter;

    bool managerAvailable = true;  // the system has virtual desktops
    int currentDesktop = 0;
    int desktopQueries = 0;
    // The manager's objects live in the shell: one made in an earlier run of
    // it answers nothing any more.
    uint64_t shellRun = newShellRun();
    std::vector<DesktopManagerObject*> desktopManagers;  // made since the reset
    int desktopManagerRequests = 0;                      // CoCreateInstance calls for one
    HRESULT everyDesktopQueryAnswer = S_OK;              // a failure: what every object answers
    int shellRestartAfterQueries = -1;  // questions left before it restarts; -1: never
    int callsOnReleasedManagers = 0;
    bool comInitialised = false;
    bool windowManagerPresent = true;  // dwmapi and the desktop window manager

    std::vector<Hook> hooks;  // newest first
    int hooksTakenAway = 0;
    std::map<HWND, int> sessionWatchers;  // registrations for WM_WTSSESSION_CHANGE per window
    bool hookInstallationFails = false;
    bool keyDown[256] = {};
    std::vector<KeyDelivery> deliveredKeys;
    std::vector<SyntheticKey> syntheticKeys;
    HWND altAloneWindow = nullptr;  // got an Alt key-down and no other key since
    HWND menuWindow = nullptr;      // in its menu while it holds the foreground
    // The keyboard's settings as a fresh Windows user has them: repeat delay
    // 1 (about 500 ms), FilterKeys available and off.
    int keyboardDelay = 1;
    FILTERKEYS filterKeys = {sizeof(FILTERKEYS), 0x7E, 1000, 1000, 500, 0};

    std::vector<MessageBoxRecord> messageBoxes;
    std::function<int(const MessageBoxRecord&)> messageBoxResponder;
    std::vector<DialogRecord> dialogs;
    std::map<HWND, DialogState> dialogStates;
    std::map<HFONT, Font> fonts;
    HFONT systemFont = nullptr;
    int dialogCharacterWidth = 6;
    std::map<HDC, DeviceContext> deviceContexts;
    std::function<void(HWND)> dialogResponder;
    std::vector<MenuRecord> menus;
    std::vector<PostedMessage> postedMessages;
    std::map<HMENU, size_t> menuIndex;
    std::function<UINT_PTR(const MenuRecord&)> menuResponder;
    POINT cursor = {0, 0};

    std::vector<ShellExecuteRecord> shellExecutions;
    // By full path with ASCII letters in lower case, as Windows compares them.
    std::map<std::wstring, File> files;
    std::wstring currentDirectory;
    std::map<std::wstring, RegistryValue> registry;  // registryKey(root, subkey, name)
    std::set<std::string> removedExports;            // "dll!function", lower-case DLL name
    std::map<std::wstring, HMODULE> modules;         // loaded DLLs by lower-case path
    std::vector<std::wstring> loadedLibraries;       // their paths, in the order loaded
    std::map<std::wstring, bool> events;             // named events: set or not
    int sessionRefusals = 0;                         // registrations still to refuse
    DWORD sessionRefusalError = 0;
    int sessionRegistrationAttempts = 0;
    std::vector<TrayIcon> trayIcons;
    bool shellRunning = true;  // while not, the notification area takes no icon
    std::function<void(DWORD)> notifyIconWait;
    bool iconResourcePresent = true;
    HICON appIcon = nullptr;

    std::map<std::wstring, WNDPROC> classes;
    std::map<ATOM, std::wstring> classAtoms;
    ATOM nextAtom = 0xC000;
};

// The message queue of one real thread. Kept for the life of the process.
struct ThreadQueue {
    std::deque<MSG> messages;
    bool waiting = false;     // blocked in GetMessageW
    uint64_t departures = 0;  // times it has left GetMessageW
    bool ended = false;       // a hook thread that has finished
    bool quitPosted = false;  // PostQuitMessage: WM_QUIT once nothing else is waiting
    WPARAM quitCode = 0;
};

std::mutex& simMutex();
State& state();                                // needs simMutex
std::map<DWORD, ThreadQueue>& threadQueues();  // needs simMutex
std::condition_variable& messagePosted();
std::condition_variable& getMessageLeft();
// Outside the mutex: CallNextHookEx runs for every key event and must stay cheap.
std::atomic<HHOOK>& lastChainedHookSlot();

// Handles of every kind come from one counter and are never reused.
uintptr_t newHandleValue();
template <typename H>
H newHandle() {
    return reinterpret_cast<H>(newHandleValue());
}
DWORD newSimulatedThreadId();
bool isRealThread(DWORD threadId);  // a thread of ours that has asked for its id

// Counts a query of the product that names the window; destroys a window whose
// answered queries have run out. Null (and ERROR_INVALID_WINDOW_HANDLE) for a
// window that is gone.
Window* queryWindowLocked(HWND window);
Window* findWindowLocked(HWND window);  // no counting, for the test API
void destroyWindowLocked(HWND window);
void bringToFrontLocked(HWND window);  // foreground and top of the z-order
// The window becomes its thread's active window without the foreground (a
// program in the background activates one of its own windows): its group's
// last active popup, just above its owner in z-order.
void activateInBackgroundLocked(HWND window);
// The owner at the end of the window's owner chain (the window itself when
// it has none).
HWND rootOwnerLocked(HWND window);
bool enabledLocked(const Window& window);
// A popup of the owner's group that goes: the group's last active popup
// falls back to the popup's owner.
void forgetPopupLocked(HWND popup);
// The owner is minimised or restored: the popups it owns are hidden with it,
// and shown again with it (those its program hid stay hidden).
void hideOwnedPopupsLocked(HWND owner);
void showOwnedPopupsLocked(HWND owner);
// The keyboard focus of the foreground thread, null when the active window
// is disabled (a key typed then reaches nobody).
HWND keyboardFocusLocked();
// What a click on a disabled window activates: the enabled popup it owns
// (GW_ENABLEDPOPUP), else its group's last active popup when that is shown
// and enabled, else the window itself.
HWND clickTargetOfDisabledLocked(HWND window);
HWND enabledPopupLocked(HWND owner);  // GW_ENABLEDPOPUP
// Top of its band of the z-order (topmost windows lead), its owned windows
// just above it.
void raiseLocked(HWND window);
void sendToBottomLocked(HWND window);
void moveForegroundAwayLocked(HWND window);
// `preferred` when it can be activated, else the next visible, restored,
// enabled top-level window in z-order, other than `leaving`, takes the
// foreground (none when there is no such window).
void activateNextWindowLocked(HWND leaving, HWND preferred = nullptr);
// The activated window becomes its thread's active window, with the focus
// (kept where it was inside it), and its group's last active popup.
void noteActivationLocked(HWND handle, const Window& window);
// The user's own key press or click: the last input event is no longer ours;
// an Alt key (or a click) lifts a lock of the foreground.
void userInputLocked(bool liftsLock);
// Applies a show command to the window at once, as its thread does when it handles it.
void showLocked(HWND handle, Window& window, int command);
// A call that waits for the window's thread, made from another thread while that
// thread does not answer: recorded, and the command queued for when it answers.
// True when it would have waited; the message for the reporter in `message`.
bool waitsForUnansweringThreadLocked(HWND handle, const Window& window, const char* call,
                                     int command, std::string& message);
// A foreground request made while the caller's input is attached to the
// thread of the window in front, which does not answer: it waits for it.
bool waitsWhileAttachedLocked(std::string& message);
void reportHungWait(std::unique_lock<std::mutex>& guard, const std::string& message);
bool unansweringLocked(const Window& window);  // its thread does not answer another thread
void forgetPendingShowsLocked(HWND window);
// The programs take their messages: the shows posted to windows of threads
// that answer are carried out in the order posted, those of the other
// programs' (simulated) threads and of `waitingThread` (a thread of ours
// that is about to wait); 0: only the other programs'.
void carryOutPostedShowsLocked(DWORD waitingThread);
// Puts a window into the desktop; a listed one goes on top of the z-order.
HWND insertWindowLocked(const Window& window, bool listed);
HWND addWindowLocked(const WindowSpec& desc);  // another program's window
DWORD addProcessLocked(const ProcessSpec& desc);
DWORD threadOfProcessLocked(DWORD processId);
void installStockProcessesLocked();
bool postLocked(DWORD threadId, const MSG& message);
// Posts to every top-level window of ours; other programs' queues are beyond
// the simulation. Message-only and child windows get no broadcast.
void broadcastLocked(UINT message, WPARAM wParam, LPARAM lParam);
UINT registerWindowMessageLocked(const std::wstring& name);
// The shell runs anew: an empty notification area, a new run of the shell
// for the virtual-desktop manager, and "TaskbarCreated" broadcast.
void restartShellLocked();
int64_t nowMilliseconds();
// A key event that got past the hooks reaches the window in front, as its
// default window procedure takes it: Alt down and up alone open its menu.
// `wasDown`: the key was down before this event (a repeat).
void keyReachedWindowLocked(DWORD virtualKey, bool down, bool wasDown, DWORD scanCode,
                            bool extended);
HWND menuWindowLocked();  // the window in its menu, null when none
void endMenuLocked();
void resetClock();
// Ends the product's threads that wait for messages or hold hooks; clears the queues.
void endBlockedThreads(std::unique_lock<std::mutex>& guard);

extern const wchar_t* const ownImagePath;
constexpr DWORD ownPid = 900;

std::wstring fileNameOf(const std::wstring& path);
// ASCII letters in lower case: how Windows compares file names and registry keys.
std::wstring folded(const std::wstring& text);
// The machine's files (sim_files.cpp): a fresh set, and lookups by full path.
void installStockFilesLocked();
const File* findFileLocked(const std::wstring& path);
// A REG_SZ or REG_EXPAND_SZ value, null when absent.
const RegistryValue* findRegistryValueLocked(HKEY root, const std::wstring& subKey,
                                             const std::wstring& name);
// %SystemRoot%, %ProgramFiles% and the like, as ExpandEnvironmentStrings does.
std::wstring expandedLocked(const std::wstring& text);
extern const wchar_t* const windowsFolder;
extern const wchar_t* const systemFolder;
// The clock moved: threads waiting with a timeout look at it again.
void wakeTimedWaiters();
// The welcome dialog's controls, laid out from its template with the dialog
// font's units; its frame centred in the work area.
void layOutWelcomeDialogLocked(HWND dialog);
POINT clientOriginLocked(HWND window);  // in screen coordinates
std::wstring textOrEmpty(LPCWSTR text);
std::wstring untilNul(const std::wstring& text);
// One UTF-16 unit in the ANSI code page: its byte, or '?' where it has none.
char narrowUnitLocked(wchar_t unit);

}  // namespace sim::detail
