// Contract cases about what the program trusts of the system: the Windows
// folder and System32, files there, the DLLs it finds there at run time, the
// registry's string values (the shell's App Paths), and the wait for the
// session services' ready event beside the thread's messages.
#include "contract/contract.h"

#include <cwchar>

namespace {

constexpr wchar_t kServicesReady[] = L"Global\\TermSrvReadyEvent";
constexpr wchar_t kContractEvent[] = L"VelmoraContractEvent";
constexpr DWORD kUnsupportedType = 1630;

std::wstring lowered(std::wstring text) {
    for (wchar_t& unit : text) {
        if (unit >= L'A' && unit <= L'Z') unit = static_cast<wchar_t>(unit - L'A' + L'a');
    }
    return text;
}

bool isFullPath(const std::wstring& path) {
    return path.size() >= 3 && path[1] == L':' && path[2] == L'\\';
}

std::wstring folder(UINT (*read)(LPWSTR, UINT)) {
    wchar_t path[MAX_PATH] = {};
    const UINT length = read(path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
}

std::wstring windowsFolder() {
    return folder([](LPWSTR path, UINT size) { return GetWindowsDirectoryW(path, size); });
}

std::wstring systemFolder() {
    return folder([](LPWSTR path, UINT size) { return GetSystemDirectoryW(path, size); });
}

// Letter case differs between systems (Windows' "C:\Windows", Wine's
// "C:\windows"); Windows compares paths without regard to it.
std::string systemFolders() {
    const std::wstring windows = windowsFolder();
    const std::wstring system = systemFolder();
    std::string out;
    note(out, "windows.full", isFullPath(windows));
    note(out, "system.inside", lowered(system) == lowered(windows + L"\\System32"));
    wchar_t small[3] = {};
    note(out, "small.needs", GetWindowsDirectoryW(small, 3) == windows.size() + 1);
    note(out, "small.system.needs", GetSystemDirectoryW(small, 3) == system.size() + 1);
    return out;
}

std::string attributesOf(const std::wstring& path) {
    SetLastError(0);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return "none/" + std::to_string(GetLastError());
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? "folder" : "file";
}

std::string fileAttributes() {
    const std::wstring system = systemFolder();
    std::string out;
    note(out, "dll", attributesOf(system + L"\\wtsapi32.dll"));
    note(out, "system", attributesOf(system));
    note(out, "missingFile", attributesOf(system + L"\\velmora-no-such-file.exe"));
    note(out, "missingFolder", attributesOf(system + L"\\velmora-no-such-folder\\x.exe"));
    return out;
}

template <typename FunctionPointer>
FunctionPointer as(FARPROC found) {
    return reinterpret_cast<FunctionPointer>(reinterpret_cast<void (*)()>(found));
}

// The window manager's function found at run time answers as the one the
// program would import: the same result and value for a window of ours.
std::string systemDlls() {
    std::string out;
    HMODULE dwm = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    note(out, "dwmapi", dwm != nullptr);
    HMODULE again = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    note(out, "sameModule", again == dwm);
    const auto found = as<decltype(&DwmGetWindowAttribute)>(
        dwm ? GetProcAddress(dwm, "DwmGetWindowAttribute") : nullptr);
    note(out, "query", found != nullptr);
    HWND own = openOwnWindow(L"Contract module", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr);
    DWORD viaFound = 7, imported = 7;
    const HRESULT foundAnswer = found ? found(own, DWMWA_CLOAKED, &viaFound, sizeof viaFound) : 1;
    const HRESULT importedAnswer =
        DwmGetWindowAttribute(own, DWMWA_CLOAKED, &imported, sizeof imported);
    note(out, "sameAnswer", foundAnswer == importedAnswer && viaFound == imported);
    DestroyWindow(own);
    SetLastError(0);
    note(out, "missingFunction", dwm && GetProcAddress(dwm, "VelmoraNoSuchFunction") == nullptr);
    note(out, "missingFunction.err", static_cast<long long>(GetLastError()));
    HMODULE wts = LoadLibraryExW(L"wtsapi32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    note(out, "register", wts && GetProcAddress(wts, "WTSRegisterSessionNotification"));
    note(out, "unregister", wts && GetProcAddress(wts, "WTSUnRegisterSessionNotification"));
    SetLastError(0);
    note(out, "missingDll",
         LoadLibraryExW(L"velmora-no-such.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32) == nullptr);
    note(out, "missingDll.err", static_cast<long long>(GetLastError()));
    return out;
}

// A DLL that somebody saved beside the program (in Downloads, where the
// program was unpacked) is not looked for there when System32 alone is
// searched; an ordinary search would have found it. System32 first: once
// loaded, a DLL of that name is taken whatever the search.
std::string dllBesideTheProgram() {
    const std::wstring name = world::dllBesideUs();
    if (name.empty()) return kNotApplicable + std::string("no DLL beside the program");
    std::string out;
    SetLastError(0);
    note(out, "system32",
         LoadLibraryExW(name.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32) != nullptr);
    note(out, "system32.err", static_cast<long long>(GetLastError()));
    note(out, "ordinarySearch", LoadLibraryExW(name.c_str(), nullptr, 0) != nullptr);
    return out;
}

// RegGetValueW of a value of the contract's key: its result, and the text.
std::string stringValue(const wchar_t* name, DWORD flags, DWORD room = 512) {
    wchar_t text[512] = {};
    DWORD bytes = room;
    DWORD type = 0;
    const LSTATUS result =
        RegGetValueW(HKEY_CURRENT_USER, world::kContractKey, name, flags, &type, text, &bytes);
    if (result != ERROR_SUCCESS) {
        return std::to_string(result) +
               (result == ERROR_MORE_DATA ? "/" + std::to_string(bytes) : "");
    }
    return "type" + std::to_string(type) + ":" + shown(text);
}

std::string registryStrings() {
    world::setUserString(L"Plain", REG_SZ, L"\"C:\\Paint\\mspaint.exe\"");
    world::setUserString(L"", REG_SZ, L"default");
    world::setUserString(L"Expanding", REG_EXPAND_SZ, L"%SystemRoot%\\x.exe");
    world::setUserString(L"Unknown", REG_EXPAND_SZ, L"%VELMORA_NO_SUCH_NAME%\\x.exe");
    std::string out;
    note(out, "plain", stringValue(L"Plain", RRF_RT_REG_SZ));
    note(out, "default", stringValue(nullptr, RRF_RT_REG_SZ));
    const std::string expanded = stringValue(L"Expanding", RRF_RT_REG_SZ);
    const std::string wanted = "type1:" + shown(windowsFolder() + L"\\x.exe");
    note(out, "expanded",
         lowered(std::wstring(expanded.begin(), expanded.end())) ==
             lowered(std::wstring(wanted.begin(), wanted.end())));
    note(out, "unexpanded", stringValue(L"Expanding", RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND));
    note(out, "unknownName", stringValue(L"Unknown", RRF_RT_REG_SZ));
    note(out, "expandOnly", stringValue(L"Expanding", RRF_RT_REG_EXPAND_SZ));
    note(out, "wrongType",
         stringValue(L"Plain", RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND) ==
             std::to_string(kUnsupportedType));
    note(out, "missing", stringValue(L"VelmoraNoSuchValue", RRF_RT_REG_SZ));
    note(out, "small", stringValue(L"Plain", RRF_RT_REG_SZ, 8));
    return out;
}

void emptyOwnQueue() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

std::string waitFor(DWORD count, HANDLE* handles) {
    const DWORD woke = MsgWaitForMultipleObjects(count, handles, FALSE, 0, QS_ALLINPUT);
    return woke == WAIT_TIMEOUT ? "timeout" : woke == WAIT_FAILED ? "failed" : std::to_string(woke);
}

std::string eventsAndMessages() {
    std::string out;
    SetLastError(0);
    HANDLE missing = OpenEventW(SYNCHRONIZE, FALSE, L"VelmoraNoSuchEvent");
    note(out, "missing", missing == nullptr ? "none/" + std::to_string(GetLastError()) : "open");
    HANDLE ready = OpenEventW(SYNCHRONIZE, FALSE, kServicesReady);
    note(out, "servicesReady", ready == nullptr ? "none" : "set=" + waitFor(1, &ready));
    if (ready) CloseHandle(ready);
    world::makeNamedEvent(kContractEvent, false);
    HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, kContractEvent);
    note(out, "open", event != nullptr);
    emptyOwnQueue();
    note(out, "nothing", waitFor(1, &event));
    PostThreadMessageW(GetCurrentThreadId(), WM_APP + 7, 0, 0);
    note(out, "message", waitFor(1, &event));
    // A message the thread has looked at, even by a wait, wakes no later
    // wait on Windows: each wait here has a message of its own.
    PostThreadMessageW(GetCurrentThreadId(), WM_APP + 8, 0, 0);
    note(out, "messageNoObjects", waitFor(0, nullptr));
    world::makeNamedEvent(kContractEvent, true);
    note(out, "setAndMessage", waitFor(1, &event));
    emptyOwnQueue();
    note(out, "set", waitFor(1, &event));
    note(out, "closed", CloseHandle(event));
    return out;
}

}  // namespace

void addSystemCases(std::vector<ContractCase>& cases) {
    cases.push_back(
        {"the Windows folder and System32 are full paths, System32 inside the Windows "
         "folder; a buffer too small gets the size it needs",
         systemFolders, "windows.full=1 system.inside=1 small.needs=1 small.system.needs=1", ""});
    cases.push_back(
        {"a DLL in System32 is a file and System32 a folder; a missing file fails "
         "with 2, a file in a missing folder with 3",
         fileAttributes, "dll=file system=folder missingFile=none/2 missingFolder=none/3", ""});
    cases.push_back(
        {"a DLL of System32 is found there by name, once, and its function answers as the "
         "imported one; a missing function fails with 127, a missing DLL with 126",
         systemDlls,
         "dwmapi=1 sameModule=1 query=1 sameAnswer=1 missingFunction=1 missingFunction.err=127 "
         "register=1 unregister=1 missingDll=1 missingDll.err=126",
         ""});
    cases.push_back(
        {"a DLL beside the program is not loaded when System32 alone is searched (126), though "
         "an ordinary search finds it there",
         dllBesideTheProgram, "system32=0 system32.err=126 ordinarySearch=1", ""});
    cases.push_back(
        {"a string value reads as written; REG_EXPAND_SZ comes expanded as REG_SZ unless "
         "RRF_NOEXPAND, an unknown name stays; a missing value gives 2, a small buffer 234 with "
         "the size needed",
         registryStrings,
         "plain=type1:'\"C:\\u005cPaint\\u005cmspaint.exe\"' default=type1:'default' expanded=1 "
         "unexpanded=type2:'%SystemRoot%\\u005cx.exe' "
         "unknownName=type1:'%VELMORA_NO_SUCH_NAME%\\u005cx.exe' expandOnly=87 wrongType=1 "
         "missing=2 "
         "small=234/46",
         ""});
    cases.push_back(
        {"a wait for an event and the thread's messages wakes for the event set first, else a "
         "message; the session services' ready event is there and set",
         eventsAndMessages,
         "missing=none/2 servicesReady=set=0 open=1 nothing=timeout message=1 "
         "messageNoObjects=0 setAndMessage=0 set=0 closed=1",
         "missing=none/2 servicesReady=none open=1 nothing=timeout message=1 "
         "messageNoObjects=0 setAndMessage=0 set=0 closed=1"});
}
