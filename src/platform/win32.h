// The one place that says where the Win32 declarations come from: the real
// headers on Windows, our stand-in over the simulated desktop on the host.
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <dwmapi.h>
#include <shellapi.h>
#include <shobjidl.h>
#include <tlhelp32.h>
#include <wtsapi32.h>
#else
#include "platform/host/win32_stand_in.h"
#endif
