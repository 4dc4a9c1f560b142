#pragma once

#include "platform/win32.h"

#include <string>

struct WindowEntry {
    HWND handle = nullptr;
    std::string name;   // always empty; copied along, never compared
    std::string title;  // ANSI title, at most 255 bytes
};

// Same window and same title; the name takes no part.
inline bool sameEntry(const WindowEntry& a, const WindowEntry& b) {
    return a.handle == b.handle && a.title == b.title;
}
