// Processes of the simulated desktop: opening them, their image paths, the
// Toolhelp snapshot, and the closing of kernel handles.
#include "platform/host/sim_state.h"

#include <algorithm>
#include <atomic>

namespace sim::detail {
namespace {

constexpr DWORD errorBadLength = 24;
constexpr DWORD errorNoMoreFiles = 18;
constexpr DWORD errorNotEnoughMemory = 8;
// What a process of higher integrity grants a caller of lower integrity among
// the rights modelled here: no right that reads it.
constexpr DWORD grantedFromBelow = PROCESS_QUERY_LIMITED_INFORMATION;
// The rights QueryFullProcessImageNameW needs, one or the other; the full
// query right includes the limited one.
constexpr DWORD imageNameRights = PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION;

std::atomic<DWORD> nextProcessId{1000};

void addStockProcessLocked(DWORD processId, const std::wstring& path, bool openable) {
    Process process;
    process.imagePath = path;
    process.exeFile = fileNameOf(path);
    process.openable = openable;
    process.pathReadable = openable;
    process.threadId = newSimulatedThreadId();
    state().processes[processId] = process;
}

KernelObject* objectLocked(HANDLE handle, ObjectKind kind) {
    auto found = state().objects.find(handle);
    if (found == state().objects.end() || found->second.kind != kind) return nullptr;
    return &found->second;
}

void fillEntry(PROCESSENTRY32W* entry, const SnapshotEntry& from) {
    DWORD size = entry->dwSize;
    *entry = PROCESSENTRY32W{};
    entry->dwSize = size;
    entry->th32ProcessID = from.processId;
    entry->th32ParentProcessID = from.parentId;
    entry->cntThreads = 1;
    entry->pcPriClassBase = 8;
    size_t units = std::min<size_t>(from.exeFile.size(), MAX_PATH - 1);
    std::copy(from.exeFile.begin(), from.exeFile.begin() + units, entry->szExeFile);
    entry->szExeFile[units] = 0;
}

// The next entry of a snapshot into *entry, or FALSE with the system's errors.
BOOL nextEntry(HANDLE snapshot, PROCESSENTRY32W* entry, bool first) {
    std::lock_guard<std::mutex> guard(simMutex());
    KernelObject* object = objectLocked(snapshot, ObjectKind::Snapshot);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!entry || entry->dwSize != sizeof(PROCESSENTRY32W)) {
        SetLastError(errorBadLength);
        return FALSE;
    }
    if (first) object->cursor = 0;
    if (object->cursor >= object->entries.size()) {
        SetLastError(errorNoMoreFiles);
        return FALSE;
    }
    fillEntry(entry, object->entries[object->cursor++]);
    return TRUE;
}

}  // namespace

DWORD addProcessLocked(const ProcessSpec& desc) {
    Process process;
    process.imagePath = desc.imagePath;
    process.exeFile = desc.exeFile.empty() ? fileNameOf(desc.imagePath) : desc.exeFile;
    process.openable = desc.openable;
    process.elevated = desc.elevated;
    process.pathReadable = desc.pathReadable;
    process.threadId = newSimulatedThreadId();
    DWORD processId = nextProcessId.fetch_add(4);
    state().processes[processId] = process;
    return processId;
}

DWORD threadOfProcessLocked(DWORD processId) {
    State& s = state();
    auto found = s.processes.find(processId);
    if (found != s.processes.end()) return found->second.threadId;
    auto stray = s.strayThreads.find(processId);
    if (stray != s.strayThreads.end()) return stray->second;
    return s.strayThreads[processId] = newSimulatedThreadId();
}

void installStockProcessesLocked() {
    addStockProcessLocked(4, L"System", false);
    addStockProcessLocked(620, L"C:\\Windows\\System32\\csrss.exe", false);
    addStockProcessLocked(812, L"C:\\Windows\\System32\\svchost.exe", false);
    addStockProcessLocked(ownPid, ownImagePath, true);
}

}  // namespace sim::detail

using namespace sim::detail;

HANDLE WINAPI OpenProcess(DWORD access, BOOL, DWORD processId) {
    std::unique_lock<std::mutex> guard(simMutex());
    State& s = state();
    auto found = s.processes.find(processId);
    if (processId == 0 || found == s.processes.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const Process& process = found->second;
    if (!process.openable || (process.elevated && (access & ~grantedFromBelow) != 0)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    HANDLE handle = newHandle<HANDLE>();
    KernelObject object;
    object.kind = ObjectKind::Process;
    object.processId = processId;
    object.access = access;
    object.imagePath = process.imagePath;
    s.objects[handle] = object;
    const bool ends = process.endsOnceOpened;
    guard.unlock();
    if (ends) sim::endProcess(processId);
    return handle;
}

BOOL WINAPI QueryFullProcessImageNameW(HANDLE process, DWORD, LPWSTR path, PDWORD size) {
    std::lock_guard<std::mutex> guard(simMutex());
    KernelObject* object = objectLocked(process, ObjectKind::Process);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if ((object->access & imageNameRights) == 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!path || !size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto found = state().processes.find(object->processId);
    bool ended = found == state().processes.end();
    if (!ended && !found->second.pathReadable) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const std::wstring& image = ended ? object->imagePath : found->second.imagePath;
    if (*size <= image.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::copy(image.begin(), image.end(), path);
    path[image.size()] = 0;
    *size = static_cast<DWORD>(image.size());
    return TRUE;
}

HANDLE WINAPI CreateToolhelp32Snapshot(DWORD flags, DWORD) {
    std::lock_guard<std::mutex> guard(simMutex());
    State& s = state();
    if (s.snapshotFails) {
        SetLastError(errorNotEnoughMemory);
        return INVALID_HANDLE_VALUE;
    }
    if ((flags & TH32CS_SNAPPROCESS) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    KernelObject object;
    object.kind = ObjectKind::Snapshot;
    object.entries.push_back({0, 0, L"[System Process]"});
    for (const auto& [processId, process] : s.processes) {
        object.entries.push_back({processId, process.parentId, process.exeFile});
    }
    HANDLE handle = newHandle<HANDLE>();
    s.objects[handle] = object;
    return handle;
}

BOOL WINAPI Process32FirstW(HANDLE snapshot, PROCESSENTRY32W* entry) {
    return nextEntry(snapshot, entry, true);
}

BOOL WINAPI Process32NextW(HANDLE snapshot, PROCESSENTRY32W* entry) {
    return nextEntry(snapshot, entry, false);
}

BOOL WINAPI CloseHandle(HANDLE handle) {
    std::lock_guard<std::mutex> guard(simMutex());
    State& s = state();
    auto found = s.objects.find(handle);
    if (found == s.objects.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (found->second.kind == ObjectKind::Mutex && !found->second.mutexName.empty()) {
        --s.mutexHandles[found->second.mutexName];
    }
    s.objects.erase(found);
    return TRUE;
}

namespace sim {

DWORD addProcess(const ProcessSpec& desc) {
    std::lock_guard<std::mutex> guard(simMutex());
    return addProcessLocked(desc);
}

DWORD addProcess(const std::wstring& imagePath) {
    ProcessSpec desc;
    desc.imagePath = imagePath;
    return addProcess(desc);
}

void setProcessOpenable(DWORD processId, bool openable) {
    std::lock_guard<std::mutex> guard(simMutex());
    auto found = state().processes.find(processId);
    if (found != state().processes.end()) found->second.openable = openable;
}

void setProcessPathReadable(DWORD processId, bool readable) {
    std::lock_guard<std::mutex> guard(simMutex());
    auto found = state().processes.find(processId);
    if (found != state().processes.end()) found->second.pathReadable = readable;
}

void endProcess(DWORD processId) {
    std::lock_guard<std::mutex> guard(simMutex());
    State& s = state();
    std::vector<HWND> doomed;
    for (const auto& [handle, window] : s.windows) {
        if (window.processId == processId) doomed.push_back(handle);
    }
    for (HWND window : doomed) destroyWindowLocked(window);
    s.unansweringThreads.erase(threadOfProcessLocked(processId));  // its thread ended with it
    s.processes.erase(processId);
}

void endProcessOnceOpened(DWORD processId) {
    std::lock_guard<std::mutex> guard(simMutex());
    auto found = state().processes.find(processId);
    if (found != state().processes.end()) found->second.endsOnceOpened = true;
}

void failProcessSnapshot(bool fail) {
    std::lock_guard<std::mutex> guard(simMutex());
    state().snapshotFails = fail;
}

int openProcessHandles() {
    std::lock_guard<std::mutex> guard(simMutex());
    int open = 0;
    for (const auto& [handle, object] : state().objects) {
        if (object.kind == ObjectKind::Process || object.kind == ObjectKind::Snapshot) ++open;
    }
    return open;
}

}  // namespace sim
