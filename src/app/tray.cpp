#include "app/tray.h"

#include <atomic>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "base/app_globals.h"
#include "app/purchase_prompts.h"
#include "app/resume_watch.h"
#include "hook/key_repeat_bound.h"
#include "hook/switch_signals.h"
#include "res/resource.h"
#include "windows/window_list.h"

#ifdef _WIN64
// The full current form of the record, which the shell is told it gets.
static_assert(sizeof(NOTIFYICONDATAW) == 976);
#endif

namespace {

// Filled once at start-up; used again to add the icon back and to remove it.
NOTIFYICONDATAW trayIconData{};
HMENU trayMenu = nullptr;  // the popup menu while it is tracked
// The shell's message that its taskbar was made anew (0 until registered).
std::atomic<UINT> taskbarCreatedMessage{0};
// Set once the program has taken its icon away for good (from either
// thread), so that a new taskbar announced while it ends brings none back.
// The lock makes the shell-watch thread's check and its adding one step
// that the removal cannot fall into: removed first, nothing is added; added
// first, the removal takes it away again.
std::mutex trayIconLock;
bool trayIconRemoved = false;

constexpr wchar_t kTrayClassName[] = L"TrayIconApp";
constexpr wchar_t kMenuOwnerClassName[] = L"VelmoraMenuOwner";
constexpr wchar_t kShellWatchClassName[] = L"VelmoraShellWatch";
constexpr UINT kTrayIconId = 1;

void registerWindowClass(const wchar_t* className, WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = appInstance;
    windowClass.lpszClassName = className;
    RegisterClassExW(&windowClass);
}

// A restarted shell has forgotten every icon. An icon it still holds (the
// message came twice, or before the shell had lost anything) is left alone,
// so there is never a second one.
void addTrayIconAgain() {
    std::lock_guard<std::mutex> guard(trayIconLock);
    if (trayIconRemoved) return;
    if (!Shell_NotifyIconW(NIM_MODIFY, &trayIconData)) {
        Shell_NotifyIconW(NIM_ADD, &trayIconData);
    }
}

LRESULT CALLBACK shellWatchWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const UINT taskbarCreated = taskbarCreatedMessage.load();
    if (taskbarCreated != 0 && message == taskbarCreated) {
        addTrayIconAgain();
        markDesktopManagerStale();  // and the virtual-desktop manager is made anew
        return 0;
    }
    noticeResumeOrUnlock(message, wParam);
    noticeKeyboardSettingChange(message, wParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

// The shell announces a new taskbar by a broadcast, which reaches top-level
// windows only: the message-only tray window never hears it. A program that
// broadcasts may wait until every top-level window has answered, and the
// main thread pauses for up to 1.5 s at a time (walkthrough steps, the cue,
// boxes), so the window that listens lives on a thread of its own that does
// nothing but answer. It is hidden, untitled and a tool window: never a
// window to switch to. The same window hears the resume from sleep (sent to
// every top-level window) and the unlock of the session, after which the
// keyboard hook is put back, and the change of a keyboard setting, after
// which the hook's bound for a held key is read again.
void shellWatchThreadMain() {
    taskbarCreatedMessage.store(RegisterWindowMessageW(L"TaskbarCreated"));
    registerWindowClass(kShellWatchClassName, shellWatchWindowProc);
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, kShellWatchClassName, L"", WS_POPUP, 0, 0, 0, 0,
                                  nullptr, nullptr, appInstance, nullptr);
    listenForResumeAndUnlock(window);
    MSG message;
    while (takeListenerMessage(message)) DispatchMessageW(&message);
    stopListeningForResumeAndUnlock(window);
    DestroyWindow(window);
}

// Without the thread the icon does not come back after a restart of the
// shell; the program runs on all the same.
void startShellWatchThread() {
    try {
        std::thread(shellWatchThreadMain).detach();
    } catch (const std::system_error&) {
    }
}

// Every field not set here stays zero; the notification version in
// particular stays 0, so the callback's lParam is the mouse message itself.
void fillTrayIconData(HWND window, HICON icon) {
    trayIconData = NOTIFYICONDATAW{};
    trayIconData.cbSize = sizeof(NOTIFYICONDATAW);
    trayIconData.hWnd = window;
    trayIconData.uID = kTrayIconId;
    trayIconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    trayIconData.uCallbackMessage = WM_TRAYICON;
    trayIconData.hIcon = icon;
    std::wstring_view(appTitle).copy(trayIconData.szTip, std::size(trayIconData.szTip) - 1);
}

// The menu closes on a click elsewhere only when its owner is the foreground
// window, and nothing documents that a message-only window can be that: the
// foreground is a top-level window's. So the menu's owner is a hidden
// top-level tool window of this thread, never one to switch to, made for
// the one menu and gone with it, so that no broadcast waits for this thread
// at other times.
HWND createMenuOwner() {
    return CreateWindowExW(WS_EX_TOOLWINDOW, kMenuOwnerClassName, L"", WS_POPUP, 0, 0, 0, 0,
                           nullptr, nullptr, appInstance, nullptr);
}

// Without a message posted after the menu, "the second time this menu is
// displayed, it displays and then immediately disappears". The benign
// message is taken here, with the command the menu posted to its owner,
// which goes on to the tray window: destroying the owner would flush both.
// (Without an owner of its own, the tray window's loop takes them.)
void endMenu(HWND owner, HWND trayWindow) {
    PostMessageW(owner, WM_NULL, 0, 0);
    if (owner == trayWindow) return;
    MSG message{};
    while (PeekMessageW(&message, owner, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {  // taken whatever the filter: left for the loop
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (message.message == WM_COMMAND) {
            PostMessageW(trayWindow, WM_COMMAND, message.wParam, message.lParam);
        }
    }
    DestroyWindow(owner);
}

// Built anew at each right click and destroyed once it has closed; a chosen
// item comes back afterwards to the tray window as WM_COMMAND.
void showTrayMenu(HWND window) {
    trayMenu = CreatePopupMenu();
    AppendMenuW(trayMenu, MF_STRING, ID_DEMO_ORDER, L"Demo Order");
    AppendMenuW(trayMenu, MF_STRING, ID_EXIT, L"Exit");
    POINT cursor{};
    GetCursorPos(&cursor);
    HWND owner = createMenuOwner();
    if (!owner) owner = window;  // a menu that may stay open on a click elsewhere beats none
    SetForegroundWindow(owner);
    TrackPopupMenu(trayMenu, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, owner, nullptr);
    endMenu(owner, window);
    DestroyMenu(trayMenu);
    trayMenu = nullptr;
}

void handleTrayNotification(HWND window, LPARAM mouseMessage) {
    if (mouseMessage == WM_LBUTTONUP) {
        MessageBoxW(window, L"Left Click on Tray Icon!", appTitle, MB_OK);
    } else if (mouseMessage == WM_RBUTTONUP) {
        showTrayMenu(window);
    }
}

[[noreturn]] void exitFromTrayMenu(HWND window) {
    showExitPrompts();
    DestroyWindow(window);
    // A normal end: static objects are destroyed and the streams flushed.
    std::exit(kExitCodeFromTrayMenu);
}

void handleTrayCommand(HWND window, WPARAM command) {
    if (command == ID_DEMO_ORDER) {
        switchSignals.demoOrderRequested = 1;
    } else if (command == ID_EXIT) {
        exitFromTrayMenu(window);
    }
}

}  // namespace

HWND createTrayIcon(HICON icon) {
    registerWindowClass(kTrayClassName, trayWindowProc);
    registerWindowClass(kMenuOwnerClassName, DefWindowProcW);
    HWND window = CreateWindowExW(0, kTrayClassName, L"Tray Icon Hidden Window", 0, 0, 0, 0, 0,
                                  HWND_MESSAGE, nullptr, appInstance, nullptr);
    fillTrayIconData(window, icon);
    {
        std::lock_guard<std::mutex> guard(trayIconLock);
        trayIconRemoved = false;
    }
    Shell_NotifyIconW(NIM_ADD, &trayIconData);
    // After the record is filled: the thread reads it when the shell restarts.
    startShellWatchThread();
    return window;
}

// The main thread may wait here while the shell-watch thread puts the icon
// back: that thread answers nobody but the shell, so the wait is one call
// into the notification area at most, as long as the removal's own.
void removeTrayIcon() {
    std::lock_guard<std::mutex> guard(trayIconLock);
    trayIconRemoved = true;
    Shell_NotifyIconW(NIM_DELETE, &trayIconData);
}

// wParam and lParam are compared as whole values, not by their low words.
LRESULT CALLBACK trayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DESTROY:
            removeTrayIcon();
            PostQuitMessage(0);
            return 0;
        case WM_COMMAND:
            handleTrayCommand(window, wParam);
            return 0;
        case WM_TRAYICON:
            handleTrayNotification(window, lParam);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}
