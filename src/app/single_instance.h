#pragma once

#include "platform/win32.h"

#include <string>

struct InstanceGuard {
    HANDLE mutex = nullptr;      // owned for the life of the process on success
    std::string failureReason;   // "Program is already running" or "Failed to create mutex"
};

InstanceGuard ensureSingleInstance(std::wstring mutexName, std::wstring applicationName);
