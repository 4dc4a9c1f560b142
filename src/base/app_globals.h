#pragma once

#include "platform/win32.h"

// The application title: caption of most boxes and tip of the tray icon.
extern const wchar_t appTitle[];
// The program's module handle, stored by the entry before anything else.
extern HINSTANCE appInstance;

// Exit codes of the starts that end early; Exit from the tray menu ends with 1.
constexpr int kExitCodeFromTrayMenu = 1;
constexpr int kExitCodeAlreadyRunning = 2;
constexpr int kExitCodeMutexFailed = 3;
constexpr int kExitCodeShortcutFailed = 4;
