#include "app/welcome_dialog.h"

#include "app/demo_programs.h"
#include "app/static_text_fit.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

#include "base/app_globals.h"
#include "hook/switch_signals.h"
#include "platform/handle_closer.h"
#include "windows/executable_name.h"
#include "windows/window_list.h"

namespace {

constexpr INT_PTR kWelcomeResult = 2;
constexpr DWORD kLaunchWaitMs = 1000;
// A busy machine opens the programs' windows later than that: the wait goes
// on, one look every 100 ms, for at most 10 s more.
constexpr DWORD kWindowPollMs = 100;
constexpr int kWindowPolls = 100;
constexpr const char* kDemoExecutables[] = {"explorer", "mspaint", "notepad"};
constexpr wchar_t kUnableText[] =
    L"Unable to open applications for demo.\nYou can still use Velmora with your v5y3s1 "
    L"applications but there won't be any data to work with.";

// The entry's file name, read no further than its field.
std::wstring_view exeFileOf(const PROCESSENTRY32W& entry) {
    const WCHAR* end = std::find(std::begin(entry.szExeFile), std::end(entry.szExeFile), L'\0');
    return {entry.szExeFile, static_cast<std::size_t>(end - entry.szExeFile)};
}

// By full path: a bare name would be looked for in the current directory
// first, which is the program's own folder when it was started there.
void openDemoApplications() {
    for (const std::wstring& program : demoProgramPaths()) {
        ShellExecuteW(nullptr, L"open", program.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
}

bool demoApplicationsRun() {
    return isProcessRunning(L"notepad.exe") && isProcessRunning(L"explorer.exe") &&
           isProcessRunning(L"mspaint.exe");
}

// Whether each demo application has a window that Alt+Tab lists.
bool demoWindowsOpen() {
    std::vector<HWND> windows;
    EnumWindows(collectSwitchableWindow, reinterpret_cast<LPARAM>(&windows));
    for (const char* wanted : kDemoExecutables) {
        const bool open = std::any_of(windows.begin(), windows.end(), [wanted](HWND window) {
            return sameExecutableName(executableName(window), wanted);
        });
        if (!open) return false;
    }
    return true;
}

// The walkthrough starts from the windows that are open: one that opens
// during it takes the front by itself and is passed over by the order.
void waitForDemoWindows() {
    for (int poll = 0; poll < kWindowPolls && !demoWindowsOpen(); ++poll) Sleep(kWindowPollMs);
}

// The main thread handles no messages during the wait and the tests.
void runOkSequence(HWND dialog) {
    openDemoApplications();
    Sleep(kLaunchWaitMs);
    EndDialog(dialog, kWelcomeResult);
    if (demoApplicationsRun()) {
        waitForDemoWindows();
        // Brought forward even when no such window exists: the request is
        // what starts the walkthrough, not the window.
        SetForegroundWindow(FindWindowW(nullptr, L"Untitled - Notepad"));
        switchSignals.demoOrderRequested = 1;
    } else {
        MessageBoxW(nullptr, kUnableText, appTitle, MB_OK | MB_TOPMOST);
    }
}

INT_PTR handleWelcomeCommand(HWND dialog, WORD command) {
    if (command == IDOK) {
        runOkSequence(dialog);
        return TRUE;
    }
    if (command == IDCANCEL) {  // the close box or Escape
        EndDialog(dialog, kWelcomeResult);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

INT_PTR CALLBACK welcomeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            fitStaticTexts(dialog);
            return TRUE;  // the system gives the focus to the default button
        case WM_COMMAND:
            return handleWelcomeCommand(dialog, LOWORD(wParam));
        default:
            return FALSE;
    }
}

bool isProcessRunning(const std::wstring& exeFile) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return false;
    }
    const HandleCloser closer{snapshot};
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        if (sameExecutableName(exeFileOf(entry), exeFile)) {
            return true;
        }
    }
    return false;
}
