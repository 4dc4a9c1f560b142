#pragma once

#include "platform/win32.h"

#include <string>

struct InstanceGuard {
    HANDLE mutex = nullptr;     // owned for the life of the process on success
    std::string failureReason;  // "Program is already running" or "Failed to create mutex"
};

// The reasons of a refused start, for the entry only; never shown.
constexpr char kAlreadyRunningReason[] = "Program is already running";
constexpr char kMutexFailedReason[] = "Failed to create mutex";

InstanceGuard ensureSingleInstance(std::wstring mutexName, std::wstring applicationName);
