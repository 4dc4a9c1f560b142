// Menu mode of the window in front, as its default window procedure enters it
// from the keyboard, and what the system tells of it.
#include "platform/host/sim_state.h"

namespace sim::detail {
namespace {

bool isAltKey(DWORD virtualKey) {
    return virtualKey == VK_MENU || virtualKey == VK_LMENU || virtualKey == VK_RMENU;
}

// Only a window with a system menu (or a menu bar, not modelled) has a menu
// to open.
bool hasMenuLocked(HWND window) {
    const Window* found = findWindowLocked(window);
    return found && (found->style & WS_SYSMENU) != 0;
}

// A key for the open menu: Escape or an Alt key-up closes it.
void keyForMenuLocked(DWORD virtualKey, bool down) {
    if ((down && virtualKey == VK_ESCAPE) || (!down && isAltKey(virtualKey))) endMenuLocked();
}

// Alt down opens the chance of a menu (a repeat keeps it); any other key
// ends it; Alt up while it lasts opens the menu.
void keyForWindowLocked(HWND window, DWORD virtualKey, bool down, bool wasDown) {
    State& s = state();
    if (!isAltKey(virtualKey)) {
        s.altAloneWindow = nullptr;
        return;
    }
    if (down) {
        if (!wasDown) s.altAloneWindow = window;
        return;
    }
    if (s.altAloneWindow == window && hasMenuLocked(window)) s.menuWindow = window;
    s.altAloneWindow = nullptr;
}

}  // namespace

void keyReachedWindowLocked(DWORD virtualKey, bool down, bool wasDown, DWORD scanCode,
                            bool extended) {
    State& s = state();
    const HWND window = s.foreground;
    const bool toMenu = window != nullptr && menuWindowLocked() == window;
    const HWND receiver = toMenu ? window : keyboardFocusLocked();
    s.deliveredKeys.push_back({receiver, virtualKey, down, toMenu, scanCode & 0xFF, extended});
    if (toMenu) {
        keyForMenuLocked(virtualKey, down);
        s.altAloneWindow = nullptr;
        return;
    }
    keyForWindowLocked(window, virtualKey, down, wasDown);
}

// A menu lasts only while its window holds the foreground.
HWND menuWindowLocked() {
    const State& s = state();
    return s.menuWindow != nullptr && s.menuWindow == s.foreground ? s.menuWindow : nullptr;
}

void endMenuLocked() {
    state().menuWindow = nullptr;
}

}  // namespace sim::detail

using namespace sim::detail;

// What the system tells of a thread (0: the foreground thread): its active
// window and keyboard focus, and whether it is in a menu. A thread that does
// not hold the foreground has neither unless it activated a window of its
// own in the background.
BOOL WINAPI GetGUIThreadInfo(DWORD threadId, GUITHREADINFO* info) {
    if (!info || info->cbSize != sizeof(GUITHREADINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(simMutex());
    const State& s = state();
    const Window* front = findWindowLocked(s.foreground);
    const DWORD cbSize = info->cbSize;
    *info = GUITHREADINFO{};
    info->cbSize = cbSize;
    if (threadId == 0) {
        if (!front) return TRUE;
        threadId = front->threadId;
    }
    auto active = s.activeWindows.find(threadId);
    if (active != s.activeWindows.end()) info->hwndActive = active->second;
    auto focus = s.focusWindows.find(threadId);
    if (focus != s.focusWindows.end()) info->hwndFocus = focus->second;
    if (front && front->threadId == threadId && menuWindowLocked() != nullptr) {
        info->flags |= GUI_INMENUMODE;
        info->hwndMenuOwner = s.foreground;
    }
    return TRUE;
}

namespace sim {

bool inMenuMode(HWND window) {
    std::lock_guard<std::mutex> guard(simMutex());
    return window != nullptr && menuWindowLocked() == window;
}

}  // namespace sim
