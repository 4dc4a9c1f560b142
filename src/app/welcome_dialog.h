#pragma once

#include "platform/win32.h"

#include <string>

INT_PTR CALLBACK welcomeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Whether a process with this executable file name runs: the whole name,
// letter case aside, as Windows compares file names.
bool isProcessRunning(const std::wstring& exeFile);
