#pragma once

#include "platform/win32.h"

#include <string>

INT_PTR CALLBACK welcomeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Whether a process with exactly this executable file name runs (case-sensitive).
bool isProcessRunning(const std::wstring& exeFile);
