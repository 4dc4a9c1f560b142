#pragma once

#include "platform/win32.h"

#include <string>

// Base name of the window's executable ("notepad"), or empty when unknown.
std::string executableName(HWND window);
// Each UTF-16 unit becomes its low 8 bits.
std::string narrowToLowBytes(const wchar_t* text);
// After the last '/' or '\', before the first '.'.
std::string baseNameOfPath(const std::string& narrowPath);
