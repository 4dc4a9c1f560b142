// Contract cases about processes and kernel objects: opening a process and
// naming its image, the process snapshot, named mutexes, handles, modules,
// threads and the last error.
#include "contract/contract.h"

#include <cwctype>

namespace {

constexpr DWORD queryAccess = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;

bool sameNoCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    }
    return true;
}

bool endsWithFileName(const std::wstring& path, const std::wstring& name) {
    if (path.size() <= name.size() || path[path.size() - name.size() - 1] != L'\\') return false;
    return sameNoCase(path.substr(path.size() - name.size()), name);
}

// The image path of an open process handle, noted as what a case needs.
void noteImage(std::string& out, const std::string& key, HANDLE process) {
    wchar_t path[MAX_PATH];
    DWORD size = MAX_PATH;
    SetLastError(0);
    BOOL read = QueryFullProcessImageNameW(process, 0, path, &size);
    note(out, key, read);
    if (!read) {
        note(out, key + ".err", GetLastError());
        return;
    }
    std::wstring image(path, size);
    note(out, key + ".name",
         endsWithFileName(image, world::programFileName()) ? "fixture" : "other");
    note(out, key + ".size", size == std::wstring(path).size() ? "length" : "other");
}

std::string liveAndEndedProcess() {
    world::Program program = world::openProgram({world::WindowSpec{L"Contract process"}});
    std::string out;
    HANDLE process = OpenProcess(queryAccess, FALSE, program.processId);
    note(out, "open", process != nullptr);
    noteImage(out, "image", process);
    wchar_t small[5];
    DWORD size = 5;
    SetLastError(0);
    note(out, "small", QueryFullProcessImageNameW(process, 0, small, &size));
    note(out, "small.err", GetLastError());
    world::endProgram(program);
    noteImage(out, "afterEnd", process);
    note(out, "close", CloseHandle(process));
    SetLastError(0);
    note(out, "closeAgain", CloseHandle(process));
    note(out, "closeAgain.err", GetLastError());
    SetLastError(0);
    HANDLE ended = OpenProcess(queryAccess, FALSE, program.processId);
    note(out, "reopen", ended != nullptr);
    note(out, "reopen.err", GetLastError());
    if (ended) CloseHandle(ended);
    SetLastError(0);
    note(out, "openZero", OpenProcess(queryAccess, FALSE, 0) != nullptr);
    note(out, "openZero.err", GetLastError());
    return out;
}

// What the executable name asks: the limited query right alone opens another
// program's process and names its image; a handle without a query right
// names nothing.
std::string limitedQueryNamesImage() {
    world::Program program = world::openProgram({world::WindowSpec{L"Contract limited"}});
    std::string out;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, program.processId);
    note(out, "open", process != nullptr);
    noteImage(out, "image", process);
    if (process) CloseHandle(process);
    HANDLE reader = OpenProcess(PROCESS_VM_READ, FALSE, program.processId);
    note(out, "readOnly", reader != nullptr);
    noteImage(out, "readOnly.image", reader);
    if (reader) CloseHandle(reader);
    world::endProgram(program);
    return out;
}

// Whether the snapshot lists the process and under which file name, and the
// error that ended the walk.
std::string snapshotEntryOf(DWORD processId) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return "snapshot=failed";
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    std::string found = "absent";
    BOOL more = Process32FirstW(snapshot, &entry);
    for (; more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID != processId) continue;
        found = sameNoCase(entry.szExeFile, world::programFileName()) ? "fixture" : "other";
    }
    std::string out;
    note(out, "listed", found);
    note(out, "end.err", GetLastError());
    CloseHandle(snapshot);
    return out;
}

std::string processSnapshot() {
    world::Program program = world::openProgram({world::WindowSpec{L"Contract snapshot"}});
    std::string out = "live: " + snapshotEntryOf(program.processId);
    out += " own: " + snapshotEntryOf(world::ownProcessId());
    world::endProgram(program);
    out += " ended: " + snapshotEntryOf(program.processId);
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry - 2;
    note(out, "shortEntry", Process32FirstW(snapshot, &entry));
    CloseHandle(snapshot);
    return out;
}

std::string namedMutex() {
    std::wstring name = L"VelmoraContractMutex-" + std::to_wstring(world::ownProcessId());
    std::string out;
    SetLastError(1234);
    HANDLE first = CreateMutexW(nullptr, TRUE, name.c_str());
    note(out, "first", first != nullptr);
    note(out, "first.err", GetLastError());
    SetLastError(1234);
    HANDLE second = CreateMutexW(nullptr, FALSE, name.c_str());
    note(out, "second", second != nullptr && second != first);
    note(out, "second.err", GetLastError());
    CloseHandle(second);
    CloseHandle(first);
    SetLastError(1234);
    HANDLE again = CreateMutexW(nullptr, FALSE, name.c_str());
    note(out, "afterClose.err", GetLastError());
    CloseHandle(again);
    SetLastError(1234);
    HANDLE unnamed = CreateMutexW(nullptr, FALSE, nullptr);
    note(out, "unnamed", unnamed != nullptr);
    note(out, "unnamed.err", GetLastError());
    CloseHandle(unnamed);
    return out;
}

std::string modulesThreadsAndLastError() {
    std::string out;
    note(out, "module", GetModuleHandleW(nullptr) != nullptr);
    SetLastError(0);
    note(out, "missing", GetModuleHandleW(L"velmora-no-such-module.dll") != nullptr);
    note(out, "missing.err", GetLastError());
    SetLastError(4321);
    note(out, "lastError", GetLastError());
    DWORD thread = GetCurrentThreadId();
    Sleep(1);
    note(out, "thread", thread != 0 && thread == GetCurrentThreadId() ? "stable" : "changed");
    return out;
}

}  // namespace

void addProcessCases(std::vector<ContractCase>& cases) {
    cases.push_back(
        {"a live program's process opens and names its image; once ended a handle opened before "
         "still names it, and its id opens no more",
         liveAndEndedProcess,
         "open=1 image=1 image.name=fixture image.size=length small=0 small.err=122 afterEnd=1 "
         "afterEnd.name=fixture afterEnd.size=length close=1 closeAgain=0 closeAgain.err=6 "
         "reopen=0 reopen.err=87 openZero=0 openZero.err=87",
         "open=1 image=1 image.name=fixture image.size=length small=0 small.err=122 afterEnd=1 "
         "afterEnd.name=fixture afterEnd.size=length close=1 closeAgain=0 closeAgain.err=6 "
         "reopen=1 reopen.err=0 openZero=0 openZero.err=87"});
    cases.push_back(
        {"the limited query right alone opens a program's process and names its image; the "
         "right to read its memory alone names nothing",
         limitedQueryNamesImage,
         "open=1 image=1 image.name=fixture image.size=length readOnly=1 readOnly.image=0 "
         "readOnly.image.err=5",
         ""});
    cases.push_back({"the process snapshot lists live programs by file name and not ended ones",
                     processSnapshot,
                     "live: listed=fixture end.err=18 own: listed=other end.err=18 ended: "
                     "listed=absent end.err=18 shortEntry=0",
                     ""});
    cases.push_back(
        {"a named mutex created again gives ERROR_ALREADY_EXISTS until every handle "
         "is closed; a new one clears the last error",
         namedMutex,
         "first=1 first.err=0 second=1 second.err=183 afterClose.err=0 unnamed=1 "
         "unnamed.err=0",
         ""});
    cases.push_back({"our module, a module that is not loaded, the thread id and the last error",
                     modulesThreadsAndLastError,
                     "module=1 missing=0 missing.err=126 lastError=4321 thread=stable", ""});
}
