#pragma once

#include "platform/win32.h"

#include <string>

struct WindowEntry {
    HWND handle = nullptr;
    std::string name;   // always empty; copied along, never compared
    std::string title;  // UTF-8, from at most 255 UTF-16 units
};

// Same window and same title; the name takes no part.
inline bool sameEntry(const WindowEntry& a, const WindowEntry& b) {
    return a.handle == b.handle && a.title == b.title;
}
