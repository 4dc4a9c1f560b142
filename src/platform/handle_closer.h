#pragma once

#include "platform/win32.h"

// Closes a process or snapshot handle when the scope that opened it ends, on
// every way out of that scope.
struct HandleCloser {
    HANDLE handle;
    explicit HandleCloser(HANDLE opened) : handle(opened) {}
    ~HandleCloser() { CloseHandle(handle); }
    HandleCloser(const HandleCloser&) = delete;
    HandleCloser& operator=(const HandleCloser&) = delete;
};
