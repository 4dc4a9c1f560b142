// The handles or the titles of a list of windows, for readable comparisons.
#pragma once

#include <string>
#include <vector>

#include "windows/window_entry.h"

inline std::vector<HWND> handlesOf(const std::vector<WindowEntry>& list) {
    std::vector<HWND> handles;
    for (const WindowEntry& entry : list) handles.push_back(entry.handle);
    return handles;
}

inline std::vector<std::string> titlesOf(const std::vector<WindowEntry>& list) {
    std::vector<std::string> titles;
    for (const WindowEntry& entry : list) titles.push_back(entry.title);
    return titles;
}
