#include "app/demo_programs.h"

#include "platform/win32.h"

namespace {

constexpr UINT kPathCapacity = MAX_PATH;
constexpr DWORD kRegisteredCapacity = 2 * MAX_PATH;

// A folder's path and a file in it; empty when the folder cannot be read.
std::wstring fileIn(UINT (*folder)(LPWSTR, UINT), const wchar_t* file) {
    wchar_t path[kPathCapacity];
    const UINT length = folder(path, kPathCapacity);
    if (length == 0 || length >= kPathCapacity) return {};
    return std::wstring(path, length) + L"\\" + file;
}

std::wstring windowsFolderFile(const wchar_t* file) {
    return fileIn([](LPWSTR path, UINT size) { return GetWindowsDirectoryW(path, size); }, file);
}

std::wstring systemFolderFile(const wchar_t* file) {
    return fileIn([](LPWSTR path, UINT size) { return GetSystemDirectoryW(path, size); }, file);
}

bool isFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// "C:\..." or "\\server\...": a name that the shell takes as it is. Anything
// else it would look for, in the current directory first.
bool isFullPath(const std::wstring& path) {
    const bool drive = path.size() >= 3 && path[1] == L':' && path[2] == L'\\';
    return drive || path.rfind(L"\\\\", 0) == 0;
}

std::wstring unquoted(const std::wstring& text) {
    if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"') {
        return text.substr(1, text.size() - 2);
    }
    return text;
}

// The key's default value as text; RRF_RT_REG_SZ also takes a REG_EXPAND_SZ
// value and hands it back expanded.
std::wstring defaultValue(HKEY root, const std::wstring& key) {
    wchar_t text[kRegisteredCapacity] = {};
    DWORD bytes = sizeof text;
    if (RegGetValueW(root, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, text, &bytes) !=
        ERROR_SUCCESS) {
        return {};
    }
    return text;
}

// Windows 11 ships Paint from the Store, registered for the user.
std::wstring paintPath() {
    const std::wstring inSystemFolder = systemFolderFile(L"mspaint.exe");
    if (!inSystemFolder.empty() && isFile(inSystemFolder)) return inSystemFolder;
    return registeredProgramPath(L"mspaint.exe");
}

}  // namespace

std::wstring registeredProgramPath(const std::wstring& exeFile) {
    const std::wstring key = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + exeFile;
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        const std::wstring path = unquoted(defaultValue(root, key));
        if (!path.empty()) return isFullPath(path) ? path : std::wstring();
    }
    return {};
}

std::vector<std::wstring> demoProgramPaths() {
    std::vector<std::wstring> paths;
    for (const std::wstring& path :
         {windowsFolderFile(L"explorer.exe"), paintPath(), systemFolderFile(L"notepad.exe")}) {
        if (!path.empty()) paths.push_back(path);
    }
    return paths;
}
