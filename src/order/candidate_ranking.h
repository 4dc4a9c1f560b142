#pragma once

#include "platform/win32.h"
#include "windows/window_entry.h"

#include <string>
#include <vector>

// Fills the emptied candidateList: one window per named executable, then the
// rest of windowList in order; never the foreground window.
void rankCandidates(std::string successors, const std::vector<WindowEntry>& windowList,
                    HWND foreground, std::vector<WindowEntry>& candidateList);
