// What the e2e programs write and read alike: one line of output, a handle
// in hexadecimal, the file name at the end of a path.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

// One line on standard output, flushed at once so that the shell script that
// waits for it sees it now.
inline void say(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

inline std::string hex(UINT_PTR value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

inline std::string handleText(HWND window) {
    return hex(reinterpret_cast<UINT_PTR>(window));
}

inline std::wstring fileNameOf(const std::wstring& path) {
    return path.substr(path.find_last_of(L"\\/") + 1);
}
