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

// "C:\..." or "\\server\...": a path that names one file wherever the
// caller stands.
bool isFullPath(const std::wstring& file) {
    const bool drive = file.size() >= 3 && file[1] == L':' && (file[2] == L'\\' || file[2] == L'/');
    return drive || file.rfind(L"\\\\", 0) == 0;
}

const File* startableLocked(const std::wstring& path) {
    const File* file = findFileLocked(path);
    return file && file->startable ? file : nullptr;
}

// The shell's registration of a program: App Paths under the user's hive,
// then the machine's; the default value, expanded and unquoted.
const File* registeredLocked(const std::wstring& name) {
    const std::wstring key = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + name;
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        const RegistryValue* value = findRegistryValueLocked(root, key, L"");
        if (!value) continue;
        std::wstring path =
            value->type == REG_EXPAND_SZ ? expandedLocked(value->data) : value->data;
        if (path.size() >= 2 && path.front() == L'"' && path.back() == L'"') {
            path = path.substr(1, path.size() - 2);
        }
        if (const File* file = startableLocked(path)) return file;
    }
    return nullptr;
}

// Where the shell looks for a file named without a full path ("Finding an
// Application Executable"): the current directory first, then the Windows
// folder and System32 (the PATH is not modelled), then App Paths. A name
// without an extension is tried with the executable ones of PATHEXT.
const File* findProgramLocked(const std::wstring& file) {
    if (isFullPath(file)) return startableLocked(file);
    const std::wstring& here = state().currentDirectory;
    if (file.find(L'\\') != std::wstring::npos) return startableLocked(here + L"\\" + file);
    std::vector<std::wstring> names{file};
    if (fileNameOf(file).find(L'.') == std::wstring::npos) {
        for (const wchar_t* extension : {L".com", L".exe", L".bat", L".cmd"}) {
            names.push_back(file + extension);
        }
    }
    for (const std::wstring& folder :
         {here, std::wstring(windowsFolder), std::wstring(systemFolder)}) {
        for (const std::wstring& name : names) {
            if (const File* found = startableLocked(folder + L"\\" + name)) return found;
        }
    }
    for (const std::wstring& name : names) {
        if (const File* found = registeredLocked(name)) return found;
    }
    return nullptr;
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
    if (const File* program = findProgramLocked(target)) {
        startProgramLocked(program->program);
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
