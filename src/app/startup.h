#pragma once

#include "platform/win32.h"

// Start-up in its fixed order: guard, icon, tray, welcome dialog, switch loop.
// Returns only when the guard refused the start, with the exit code to use.
int runApplication(HINSTANCE instance);

// Icon group 103 of the program's own module; on failure the "Failed to load
// icon." box and no icon.
HICON loadAppIcon();
