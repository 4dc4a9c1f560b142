#pragma once

#include "platform/win32.h"

#include <string>
#include <string_view>

// Base name of the window's executable ("notepad"), or empty when unknown.
std::string executableName(HWND window);
// Each UTF-16 unit becomes its low 8 bits.
std::string narrowToLowBytes(const wchar_t* text);
// After the last '/' or '\', before the first '.'.
std::string baseNameOfPath(const std::string& narrowPath);
// Whether two executable names (or file names) are the same name to Windows:
// equal length, ASCII letters compared without regard to case, every other
// byte or code unit as it is.
bool sameExecutableName(std::string_view a, std::string_view b);
bool sameExecutableName(std::wstring_view a, std::wstring_view b);
