// The shell: notification-area icons, starting programs and pages, our icon.
#include "platform/host/sim_state.h"

#include <algorithm>
#include <utility>

namespace sim::detail {
namespace {

constexpr uintptr_t shellStarted = 42;
constexpr uintptr_t shellFileNotFound = 2;
constexpr DWORD errorResourceNotFound = 1814;
constexpr WORD appIconResource = 103;

bool isPageAddress(const std::wstring& file) {
    return file.rfind(L"http://", 0) == 0 || file.rfind(L"https://", 0) == 0;
}

TrayIcon iconFrom(const NOTIFYICONDATAW& data) {
    TrayIcon icon;
    icon.window = data.hWnd;
    icon.id = data.uID;
    icon.flags = data.uFlags;
    icon.callbackMessage = data.uCallbackMessage;
    icon.icon = data.hIcon;
    const WCHAR* end = std::find(data.szTip, data.szTip + 128, L'\0');
    icon.tip.assign(data.szTip, end);
    icon.cbSize = data.cbSize;
    icon.version = data.uVersion;
    return icon;
}

// A program the shell knows starts: its process, then its window in front.
void startProgramLocked(const Program& program) {
    ProcessSpec process;
    process.imagePath = program.imagePath;
    process.exeFile = program.exeFile;
    WindowSpec window;
    window.title = program.windowTitle;
    window.className = program.windowClass;
    window.processId = addProcessLocked(process);
    bringToFrontLocked(addWindowLocked(window));
}

}  // namespace

void restartShellLocked() {
    State& s = state();
    s.trayIcons.clear();
    s.shellRunning = true;
    s.shellRun = newShellRun();
    broadcastLocked(registerWindowMessageLocked(L"TaskbarCreated"), 0, 0);
}

}  // namespace sim::detail

using namespace sim::detail;

BOOL WINAPI Shell_NotifyIconW(DWORD command, NOTIFYICONDATAW* data) {
    if (!data) return FALSE;
    std::function<void(DWORD)> wait;
    {
        std::lock_guard<std::mutex> guard(simMutex());
        wait = state().notifyIconWait;
    }
    if (wait) wait(command);  // outside the lock: it may call the desktop itself
    std::lock_guard<std::mutex> guard(simMutex());
    if (!state().shellRunning) return FALSE;
    auto& icons = state().trayIcons;
    auto found = std::find_if(icons.begin(), icons.end(), [&](const sim::TrayIcon& icon) {
        return icon.window == data->hWnd && icon.id == data->uID;
    });
    bool present = found != icons.end();
    switch (command) {
        case NIM_ADD:
            if (present) return FALSE;
            icons.push_back(iconFrom(*data));
            return TRUE;
        case NIM_MODIFY:
            if (!present) return FALSE;
            *found = iconFrom(*data);
            return TRUE;
        case NIM_DELETE:
            if (!present) return FALSE;
            icons.erase(found);
            return TRUE;
        default:
            return FALSE;
    }
}

HINSTANCE WINAPI ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                               LPCWSTR directory, int showCommand) {
    std::lock_guard<std::mutex> guard(simMutex());
    State& s = state();
    std::wstring target = textOrEmpty(file);
    s.shellExecutions.push_back({owner, textOrEmpty(verb), target, textOrEmpty(parameters),
                                 textOrEmpty(directory), showCommand});
    auto program = s.programs.find(target);
    if (program != s.programs.end()) {
        startProgramLocked(program->second);
        return reinterpret_cast<HINSTANCE>(shellStarted);
    }
    if (isPageAddress(target))
        return reinterpret_cast<HINSTANCE>(shellStarted);  // the browser opens it
    SetLastError(shellFileNotFound);
    return reinterpret_cast<HINSTANCE>(shellFileNotFound);
}

HICON WINAPI LoadIconW(HINSTANCE instance, LPCWSTR name) {
    std::lock_guard<std::mutex> guard(simMutex());
    State& s = state();
    bool ours = instance == sim::moduleHandle() && name == MAKEINTRESOURCEW(appIconResource);
    if (!ours || !s.iconResourcePresent) {
        SetLastError(errorResourceNotFound);
        return nullptr;
    }
    if (!s.appIcon) s.appIcon = newHandle<HICON>();
    return s.appIcon;
}

namespace sim {

std::vector<ShellExecuteRecord> shellExecutions() {
    std::lock_guard<std::mutex> guard(simMutex());
    return state().shellExecutions;
}

void registerProgram(const std::wstring& file, const std::wstring& imagePath,
                     const std::wstring& exeFile, const std::wstring& windowTitle,
                     const std::wstring& windowClass) {
    std::lock_guard<std::mutex> guard(simMutex());
    state().programs[file] = Program{imagePath, exeFile, windowTitle, windowClass};
}

std::vector<TrayIcon> trayIcons() {
    std::lock_guard<std::mutex> guard(simMutex());
    return state().trayIcons;
}

void stopShell() {
    std::lock_guard<std::mutex> guard(simMutex());
    state().trayIcons.clear();
    state().shellRunning = false;
}

void restartShell() {
    std::lock_guard<std::mutex> guard(simMutex());
    restartShellLocked();
}

void delayNotifyIconAnswers(std::function<void(DWORD command)> wait) {
    std::lock_guard<std::mutex> guard(simMutex());
    state().notifyIconWait = std::move(wait);
}

void setIconResourcePresent(bool present) {
    std::lock_guard<std::mutex> guard(simMutex());
    state().iconResourcePresent = present;
}

}  // namespace sim
