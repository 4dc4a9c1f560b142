#pragma once

#include "platform/win32.h"
#include "windows/window_entry.h"
#include "windows/window_list.h"

#include <cstdint>
#include <string>
#include <vector>

struct TransitionRecord {
    WindowEntry from;
    WindowEntry to;  // a null handle: no successor
};

// What the loop shows once after two minutes without a switch.
using IdlePrompts = void (*)();

// All state of the switch loop; the main thread alone touches it.
struct SwitchLoopState {
    std::vector<std::string> switchOrderRules;
    IdlePrompts showIdlePrompts = nullptr;
    DesktopManagerLink desktopManager;
    HWND desktopWindow = nullptr;
    HWND shellWindow = nullptr;
    HWND lastSeenForeground = nullptr;
    HWND lastActivated = nullptr;
    HWND fallbackWindow = nullptr;
    // The window the lists were last made for, and the window in front when
    // they were made anew for the switch now pending (null until then).
    HWND listsOwner = nullptr;
    HWND listsFreshFor = nullptr;
    // The lists were made in the cycle under way (by the refresh of a window
    // that has just come to the front), so a pending switch has them fresh.
    bool listsMadeThisCycle = false;
    std::string currentTitle;
    std::string lastRefreshedTitle;
    std::vector<HWND> handleList;
    std::vector<WindowEntry> windowList;
    std::vector<WindowEntry> candidateList;
    std::vector<WindowEntry> snapshot;
    HWND snapshotOwner = nullptr;
    std::string snapshotOwnerTitle;
    std::vector<TransitionRecord> transitions;
    TransitionRecord currentTransition;
    std::vector<HWND> visited;
    bool chainActive = false;
    bool snapshotDue = false;
    bool allMinimised = false;
    bool noticePending = true;
    bool idlePromptShown = false;
    int64_t lastSwitchTime = 0;
};
