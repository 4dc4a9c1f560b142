#include "app/tray.h"

#include <cstdlib>
#include <iterator>
#include <string_view>

#include "base/app_globals.h"
#include "app/purchase_prompts.h"
#include "hook/switch_signals.h"
#include "res/resource.h"

#ifdef _WIN64
// The full current form of the record, which the shell is told it gets.
static_assert(sizeof(NOTIFYICONDATAW) == 976);
#endif

NOTIFYICONDATAW trayIconData{};
HMENU trayMenu = nullptr;

namespace {

constexpr wchar_t kTrayClassName[] = L"TrayIconApp";
constexpr UINT kTrayIconId = 1;

void registerTrayClass() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = trayWindowProc;
    windowClass.hInstance = appInstance;
    windowClass.lpszClassName = kTrayClassName;
    RegisterClassExW(&windowClass);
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

// Built anew at each right click and destroyed once it has closed; a chosen
// item comes back afterwards as WM_COMMAND.
void showTrayMenu(HWND window) {
    trayMenu = CreatePopupMenu();
    AppendMenuW(trayMenu, MF_STRING, ID_DEMO_ORDER, L"Demo Order");
    AppendMenuW(trayMenu, MF_STRING, ID_EXIT, L"Exit");
    POINT cursor{};
    GetCursorPos(&cursor);
    // Without it the menu would not close when the user clicks elsewhere.
    SetForegroundWindow(window);
    TrackPopupMenu(trayMenu, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, window, nullptr);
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
    registerTrayClass();
    HWND window = CreateWindowExW(0, kTrayClassName, L"Tray Icon Hidden Window", 0, 0, 0, 0, 0,
                                  HWND_MESSAGE, nullptr, appInstance, nullptr);
    fillTrayIconData(window, icon);
    Shell_NotifyIconW(NIM_ADD, &trayIconData);
    return window;
}

// wParam and lParam are compared as whole values, not by their low words.
LRESULT CALLBACK trayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DESTROY:
            Shell_NotifyIconW(NIM_DELETE, &trayIconData);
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
