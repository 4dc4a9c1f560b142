// The machine's files, the system's folders and DLLs, and the registry's
// string values: as much of each as a program that starts others and loads
// the system's DLLs meets.
#include "platform/host/sim_state.h"

#include <algorithm>
#include <cstring>

namespace sim::detail {

const wchar_t* const windowsFolder = L"C:\\Windows";
const wchar_t* const systemFolder = L"C:\\Windows\\System32";

namespace {

constexpr DWORD errorUnsupportedType = 1630;

// A file name without a folder: System32 is where a DLL is looked for.
bool hasFolder(const std::wstring& name) {
    return name.find(L'\\') != std::wstring::npos || name.find(L'/') != std::wstring::npos;
}

std::wstring withoutTrailingSeparator(std::wstring path) {
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

std::wstring folderOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

void addFileLocked(const std::wstring& path, const File& file) {
    state().files[folded(withoutTrailingSeparator(path))] = file;
}

// The functions each DLL of System32 that the simulation knows gives.
struct Export {
    const char* dll;
    const char* function;
    FARPROC address;
};

template <typename Function>
FARPROC exported(Function function) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

const Export* findExport(const std::wstring& dllFileName, const char* function) {
    static const Export exports[] = {
        {"dwmapi.dll", "DwmGetWindowAttribute", exported(&DwmGetWindowAttribute)},
        {"wtsapi32.dll", "WTSRegisterSessionNotification",
         exported(&WTSRegisterSessionNotification)},
        {"wtsapi32.dll", "WTSUnRegisterSessionNotification",
         exported(&WTSUnRegisterSessionNotification)},
    };
    for (const Export& candidate : exports) {
        const std::wstring dll(candidate.dll, candidate.dll + std::strlen(candidate.dll));
        if (dll == folded(dllFileName) && std::strcmp(candidate.function, function) == 0) {
            return &candidate;
        }
    }
    return nullptr;
}

// Where a DLL named without a folder is looked for: System32 alone when
// asked, otherwise the program's folder first, then System32, the Windows
// folder and the current directory (the search order with SafeDllSearchMode).
std::vector<std::wstring> dllFoldersLocked(DWORD flags) {
    if ((flags & LOAD_LIBRARY_SEARCH_SYSTEM32) != 0) return {systemFolder};
    return {folderOf(ownImagePath), systemFolder, windowsFolder, state().currentDirectory};
}

std::wstring findDllLocked(std::wstring name, DWORD flags) {
    if (fileNameOf(name).find(L'.') == std::wstring::npos) name += L".dll";
    if (hasFolder(name)) return findFileLocked(name) ? name : std::wstring();
    for (const std::wstring& folder : dllFoldersLocked(flags)) {
        const std::wstring path = folder + L"\\" + name;
        const File* file = findFileLocked(path);
        if (file && !file->folder) return path;
    }
    return {};
}

std::wstring registryKey(HKEY root, const std::wstring& subKey, const std::wstring& name) {
    const std::wstring hive = root == HKEY_CURRENT_USER ? L"hkcu" : L"hklm";
    return hive + L"\\" + folded(subKey) + L"\\" + folded(name);
}

}  // namespace

// ExpandEnvironmentStrings over the session's environment; a name it does
// not hold stays as written, its percent signs too.
std::wstring expandedLocked(const std::wstring& text) {
    static const std::pair<const wchar_t*, const wchar_t*> environment[] = {
        {L"systemroot", windowsFolder},
        {L"windir", windowsFolder},
        {L"programfiles", L"C:\\Program Files"},
        {L"localappdata", L"C:\\Users\\User\\AppData\\Local"},
    };
    std::wstring out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find(L'%', at);
        const size_t close = open == std::wstring::npos ? open : text.find(L'%', open + 1);
        if (close == std::wstring::npos) break;
        out += text.substr(at, open - at);
        const std::wstring name = folded(text.substr(open + 1, close - open - 1));
        const wchar_t* value = nullptr;
        for (const auto& variable : environment) {
            if (name == variable.first) value = variable.second;
        }
        out += value ? std::wstring(value) : text.substr(open, close - open + 1);
        at = close + 1;
    }
    return out + text.substr(std::min(at, text.size()));
}

namespace {

// The folder's text into the caller's buffer: its length when it fits,
// otherwise the size the buffer needs, its NUL included.
UINT copyFolder(const wchar_t* folder, LPWSTR buffer, UINT size) {
    const std::wstring text = folder;
    const UINT length = static_cast<UINT>(text.size());
    if (buffer == nullptr || size <= length) return length + 1;
    text.copy(buffer, length);
    buffer[length] = L'\0';
    return length;
}

}  // namespace

std::wstring folded(const std::wstring& text) {
    std::wstring lower = text;
    for (wchar_t& unit : lower) {
        if (unit >= L'A' && unit <= L'Z') unit = static_cast<wchar_t>(unit - L'A' + L'a');
    }
    return lower;
}

const File* findFileLocked(const std::wstring& path) {
    const auto found = state().files.find(folded(withoutTrailingSeparator(path)));
    return found == state().files.end() ? nullptr : &found->second;
}

const RegistryValue* findRegistryValueLocked(HKEY root, const std::wstring& subKey,
                                             const std::wstring& name) {
    const auto found = state().registry.find(registryKey(root, subKey, name));
    return found == state().registry.end() ? nullptr : &found->second;
}

void installStockFilesLocked() {
    File folder;
    folder.folder = true;
    addFileLocked(windowsFolder, folder);
    addFileLocked(systemFolder, folder);
    addFileLocked(folderOf(ownImagePath), folder);
    addFileLocked(ownImagePath, File{});
    addFileLocked(std::wstring(systemFolder) + L"\\dwmapi.dll", File{});
    addFileLocked(std::wstring(systemFolder) + L"\\wtsapi32.dll", File{});
    // Started by a double-click: the program's own folder.
    state().currentDirectory = folderOf(ownImagePath);
}

}  // namespace sim::detail

using namespace sim::detail;

UINT WINAPI GetWindowsDirectoryW(LPWSTR buffer, UINT size) {
    return copyFolder(windowsFolder, buffer, size);
}

UINT WINAPI GetSystemDirectoryW(LPWSTR buffer, UINT size) {
    return copyFolder(systemFolder, buffer, size);
}

DWORD WINAPI GetFileAttributesW(LPCWSTR path) {
    std::lock_guard<std::mutex> guard(simMutex());
    const std::wstring text = textOrEmpty(path);
    if (const File* file = findFileLocked(text)) {
        return file->folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    }
    const File* folder = findFileLocked(folderOf(text));
    SetLastError(folder && folder->folder ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
}

// A DLL once loaded keeps its handle for the life of the process.
HMODULE WINAPI LoadLibraryExW(LPCWSTR name, HANDLE, DWORD flags) {
    std::lock_guard<std::mutex> guard(simMutex());
    State& s = state();
    const std::wstring path = findDllLocked(textOrEmpty(name), flags);
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    HMODULE& module = s.modules[folded(path)];
    if (module == nullptr) {
        module = newHandle<HMODULE>();
        s.loadedLibraries.push_back(path);
    }
    return module;
}

// Only the DLLs of System32 that the simulation knows export anything.
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) {
    std::lock_guard<std::mutex> guard(simMutex());
    State& s = state();
    std::wstring path;
    for (const auto& [loaded, handle] : s.modules) {
        if (handle == module) path = loaded;
    }
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    const bool inSystemFolder = folded(folderOf(path)) == folded(systemFolder);
    const Export* found = inSystemFolder && name ? findExport(fileNameOf(path), name) : nullptr;
    if (!found || s.removedExports.count(std::string(found->dll) + "!" + found->function)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return found->address;
}

LSTATUS WINAPI RegGetValueW(HKEY key, LPCWSTR subKey, LPCWSTR valueName, DWORD flags, LPDWORD type,
                            LPVOID data, LPDWORD bytes) {
    const bool expand = (flags & RRF_NOEXPAND) == 0;
    if (expand && (flags & RRF_RT_REG_EXPAND_SZ) != 0) return ERROR_INVALID_PARAMETER;
    if (key != HKEY_CURRENT_USER && key != HKEY_LOCAL_MACHINE) return ERROR_INVALID_HANDLE;
    if (data != nullptr && bytes == nullptr) return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> guard(simMutex());
    const RegistryValue* value =
        findRegistryValueLocked(key, textOrEmpty(subKey), textOrEmpty(valueName));
    if (!value) return ERROR_FILE_NOT_FOUND;
    const bool expanded = expand && value->type == REG_EXPAND_SZ;
    const DWORD givenType = expanded ? static_cast<DWORD>(REG_SZ) : value->type;
    const DWORD wanted = givenType == REG_SZ ? RRF_RT_REG_SZ : RRF_RT_REG_EXPAND_SZ;
    if ((flags & wanted) == 0) return errorUnsupportedType;
    const std::wstring text = expanded ? expandedLocked(value->data) : value->data;
    const DWORD needed = static_cast<DWORD>((text.size() + 1) * 2);
    if (type) *type = givenType;
    if (data == nullptr) {
        if (bytes) *bytes = needed;
        return ERROR_SUCCESS;
    }
    const DWORD room = *bytes;
    *bytes = needed;
    if (room < needed) return ERROR_MORE_DATA;
    auto* units = static_cast<wchar_t*>(data);
    text.copy(units, text.size());
    units[text.size()] = L'\0';
    return ERROR_SUCCESS;
}

namespace sim {

void addFile(const std::wstring& path) {
    std::lock_guard<std::mutex> guard(simMutex());
    addFileLocked(path, File{});
}

void removeFile(const std::wstring& path) {
    std::lock_guard<std::mutex> guard(simMutex());
    state().files.erase(folded(withoutTrailingSeparator(path)));
}

void addProgramFile(const std::wstring& imagePath, const std::wstring& exeFile,
                    const std::wstring& windowTitle, const std::wstring& windowClass) {
    std::lock_guard<std::mutex> guard(simMutex());
    File file;
    file.startable = true;
    file.program = Program{imagePath, exeFile, windowTitle, windowClass};
    File folder;
    folder.folder = true;
    addFileLocked(folderOf(imagePath), folder);
    addFileLocked(imagePath, file);
}

void setCurrentDirectory(const std::wstring& path) {
    std::lock_guard<std::mutex> guard(simMutex());
    state().currentDirectory = path;
}

void removeExport(const std::wstring& dll, const std::string& function) {
    std::lock_guard<std::mutex> guard(simMutex());
    const std::wstring name = folded(dll);
    state().removedExports.insert(std::string(name.begin(), name.end()) + "!" + function);
}

std::vector<std::wstring> loadedLibraries() {
    std::lock_guard<std::mutex> guard(simMutex());
    return state().loadedLibraries;
}

void setRegistryString(HKEY root, const std::wstring& subKey, const std::wstring& name, DWORD type,
                       const std::wstring& data) {
    std::lock_guard<std::mutex> guard(simMutex());
    state().registry[registryKey(root, subKey, name)] = RegistryValue{type, data};
}

}  // namespace sim
