#include "app/single_instance.h"

#include "base/log.h"

InstanceGuard ensureSingleInstance(std::wstring mutexName, std::wstring applicationName) {
    HANDLE mutex = CreateMutexW(nullptr, TRUE, mutexName.c_str());
    if (mutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
        // The handle of a refused start is left to the system: the process is ending.
        logMessage("Another instance of this program is already running.", "");
        MessageBoxW(nullptr, L"Program is already running.", applicationName.c_str(),
                    MB_TOPMOST | MB_ICONERROR);
        return {nullptr, kAlreadyRunningReason};
    }
    if (mutex == nullptr) {
        const DWORD error = GetLastError();
        logMessage("CreateMutex failed. Error: " + std::to_string(error), "error");
        return {nullptr, kMutexFailedReason};
    }
    return {mutex, ""};
}
