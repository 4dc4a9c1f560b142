// Owned windows and dialogs: enabled and disabled windows, each group's last
// active popup, each thread's active window and keyboard focus, and other
// programs' modal and modeless boxes.
#include "platform/host/sim_state.h"

#include <algorithm>

namespace sim::detail {
namespace {

// The top-level window a child belongs to.
HWND topLevelOfLocked(HWND window) {
    for (int depth = 0; depth < 64; ++depth) {
        const Window* found = findWindowLocked(window);
        if (!found || !found->parent) return window;
        window = found->parent;
    }
    return window;
}

bool shownLocked(const Window& window) {
    return (window.style & WS_VISIBLE) != 0 && !window.minimised;
}

// The thread whose input state the calling thread shares: its own, or one
// it has attached its input to (or that attached to it) holding a focus.
DWORD inputThreadOfCallerLocked() {
    const State& s = state();
    const DWORD me = GetCurrentThreadId();
    if (s.focusWindows.count(me) || s.activeWindows.count(me)) return me;
    for (const auto& [from, to] : s.attachments) {
        const DWORD other = from == me ? to : to == me ? from : 0;
        if (other && (s.focusWindows.count(other) || s.activeWindows.count(other))) return other;
    }
    return me;
}

bool sharesInputWithCallerLocked(DWORD threadId) {
    const State& s = state();
    const DWORD me = GetCurrentThreadId();
    return threadId == me || s.attachments.count({me, threadId}) > 0 ||
           s.attachments.count({threadId, me}) > 0;
}

// Whether the window's program holds the foreground, so that the system lets
// it activate a window of its own.
bool programInFrontLocked(const Window& window) {
    const Window* front = findWindowLocked(state().foreground);
    return front && front->processId == window.processId;
}

// DialogBox "displays the dialog box ..., disables the owner window, and
// starts its own message loop" (DialogBox); a box shown by a program in the
// background takes no foreground (SetForegroundWindow's conditions) and
// stays above its owner ("An owned window is always above its owner in the
// z-order", Window Features).
HWND openBoxLocked(HWND owner, const std::wstring& title, const std::wstring& className,
                   bool modal) {
    Window* ownerWindow = findWindowLocked(owner);
    if (!ownerWindow) return nullptr;
    Window box;
    box.title = untilNul(title);
    box.className = className;
    box.style = WS_VISIBLE | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    box.owner = owner;
    box.processId = ownerWindow->processId;
    box.threadId = ownerWindow->threadId;
    box.desktop = ownerWindow->desktop;
    box.modal = modal;
    if (modal) ownerWindow->style |= WS_DISABLED;
    const bool inFront = programInFrontLocked(box);
    const HWND handle = insertWindowLocked(box, true);
    if (inFront) {
        bringToFrontLocked(handle);
    } else {
        activateInBackgroundLocked(handle);
    }
    return handle;
}

}  // namespace

bool enabledLocked(const Window& window) {
    return (window.style & WS_DISABLED) == 0;
}

HWND rootOwnerLocked(HWND window) {
    for (int depth = 0; depth < 64; ++depth) {
        const Window* found = findWindowLocked(window);
        if (!found || !found->owner || !findWindowLocked(found->owner)) return window;
        window = found->owner;
    }
    return window;
}

void noteActivationLocked(HWND handle, const Window& window) {
    State& s = state();
    s.activeWindows[window.threadId] = handle;
    auto focus = s.focusWindows.find(window.threadId);
    if (focus == s.focusWindows.end() || topLevelOfLocked(focus->second) != handle) {
        s.focusWindows[window.threadId] = handle;
    }
    // The owner at the end of the chain remembers which window of its group
    // was active last, itself included (GetLastActivePopup).
    const HWND root = rootOwnerLocked(handle);
    if (Window* rootWindow = findWindowLocked(root)) {
        rootWindow->lastActivePopup = root == handle ? nullptr : handle;
    }
}

void activateInBackgroundLocked(HWND window) {
    Window* found = findWindowLocked(window);
    if (!found) return;
    noteActivationLocked(window, *found);
    std::vector<HWND>& order = state().zOrder;
    auto at = std::find(order.begin(), order.end(), window);
    auto owner = std::find(order.begin(), order.end(), found->owner);
    if (at == order.end() || owner == order.end()) return;
    order.erase(at);
    order.insert(std::find(order.begin(), order.end(), found->owner), window);
}

void forgetPopupLocked(HWND popup) {
    State& s = state();
    const Window* gone = findWindowLocked(popup);
    if (!gone) return;
    // The group's memory falls back to the nearest owner that stays.
    HWND fallback = gone->owner;
    for (auto& [handle, window] : s.windows) {
        if (window.lastActivePopup == popup) {
            window.lastActivePopup = fallback == handle ? nullptr : fallback;
        }
    }
    for (auto* threadWindows : {&s.activeWindows, &s.focusWindows}) {
        for (auto entry = threadWindows->begin(); entry != threadWindows->end();) {
            const bool inside = topLevelOfLocked(entry->second) == popup || entry->second == popup;
            if (inside && threadWindows == &s.activeWindows && fallback &&
                findWindowLocked(fallback)) {
                entry->second = fallback;
                ++entry;
            } else if (inside) {
                entry = threadWindows->erase(entry);
            } else {
                ++entry;
            }
        }
    }
}

// "An owned window is hidden when its owner is minimized" (Window Features);
// WM_SHOWWINDOW's SW_PARENTCLOSING and SW_PARENTOPENING go to the windows the
// owner owns, whose default procedure hides and shows them. Only those that
// went this way come back, as ShowOwnedPopups "shows only windows hidden by a
// previous call to ShowOwnedPopups".
void hideOwnedPopupsLocked(HWND owner) {
    for (auto& [handle, window] : state().windows) {
        if (window.owner != owner || (window.style & WS_VISIBLE) == 0) continue;
        window.style &= ~static_cast<DWORD>(WS_VISIBLE);
        window.hiddenWithOwner = true;
        moveForegroundAwayLocked(handle);
    }
}

void showOwnedPopupsLocked(HWND owner) {
    for (auto& [handle, window] : state().windows) {
        if (window.owner != owner || !window.hiddenWithOwner) continue;
        window.style |= WS_VISIBLE;
        window.hiddenWithOwner = false;
    }
}

HWND keyboardFocusLocked() {
    const State& s = state();
    const Window* front = findWindowLocked(s.foreground);
    if (!front || !enabledLocked(*front)) return nullptr;
    auto focus = s.focusWindows.find(front->threadId);
    if (focus == s.focusWindows.end()) return nullptr;
    const Window* focused = findWindowLocked(focus->second);
    return focused && enabledLocked(*focused) ? focus->second : nullptr;
}

// "The enabled popup window owned by the specified window (the search uses
// the first such window found using GW_HWNDNEXT); otherwise, if there are no
// enabled popup windows, ... the specified window" (GetWindow). A popup the
// user cannot see takes no input and is passed over.
HWND enabledPopupLocked(HWND owner) {
    for (HWND candidate : state().zOrder) {
        const Window* window = findWindowLocked(candidate);
        if (window && window->owner == owner && candidate != owner &&
            (window->style & WS_VISIBLE) && enabledLocked(*window))
            return candidate;
    }
    return owner;
}

HWND clickTargetOfDisabledLocked(HWND window) {
    const HWND popup = enabledPopupLocked(window);
    if (popup != window) return popup;
    const Window* root = findWindowLocked(rootOwnerLocked(window));
    const Window* last = root ? findWindowLocked(root->lastActivePopup) : nullptr;
    if (last && shownLocked(*last) && enabledLocked(*last)) return root->lastActivePopup;
    return window;
}

}  // namespace sim::detail

using namespace sim::detail;

// "If the window was previously disabled, the return value is nonzero."
BOOL WINAPI EnableWindow(HWND window, BOOL enable) {
    std::lock_guard<std::mutex> guard(simMutex());
    Window* found = queryWindowLocked(window);
    if (!found) return FALSE;
    const BOOL wasDisabled = enabledLocked(*found) ? FALSE : TRUE;
    if (enable) {
        found->style &= ~static_cast<DWORD>(WS_DISABLED);
    } else {
        found->style |= WS_DISABLED;
    }
    return wasDisabled;
}

BOOL WINAPI IsWindowEnabled(HWND window) {
    std::lock_guard<std::mutex> guard(simMutex());
    const Window* found = queryWindowLocked(window);
    return found && enabledLocked(*found) ? TRUE : FALSE;
}

// The window itself for an owned or child window and for an owner whose
// group was last active in itself; otherwise the popup activated last, shown
// or not (a popup hidden with its minimised owner is still named).
HWND WINAPI GetLastActivePopup(HWND window) {
    std::lock_guard<std::mutex> guard(simMutex());
    const Window* found = queryWindowLocked(window);
    if (!found) return nullptr;
    if (found->owner || found->parent) return window;
    return findWindowLocked(found->lastActivePopup) ? found->lastActivePopup : window;
}

HWND WINAPI GetFocus() {
    std::lock_guard<std::mutex> guard(simMutex());
    const State& s = state();
    auto focus = s.focusWindows.find(inputThreadOfCallerLocked());
    return focus == s.focusWindows.end() ? nullptr : focus->second;
}

HWND WINAPI GetActiveWindow() {
    std::lock_guard<std::mutex> guard(simMutex());
    const State& s = state();
    auto active = s.activeWindows.find(inputThreadOfCallerLocked());
    return active == s.activeWindows.end() ? nullptr : active->second;
}

// "The window must be attached to the calling thread's message queue";
// "ERROR_INVALID_PARAMETER (0x57) means that window is in disabled state";
// "It also activates either the window that receives the focus or the
// parent of the window that receives the focus" (SetFocus). Returns the
// window that had the focus.
HWND WINAPI SetFocus(HWND window) {
    std::lock_guard<std::mutex> guard(simMutex());
    State& s = state();
    if (!window) {
        const DWORD thread = inputThreadOfCallerLocked();
        auto focus = s.focusWindows.find(thread);
        const HWND previous = focus == s.focusWindows.end() ? nullptr : focus->second;
        s.focusWindows.erase(thread);
        return previous;
    }
    const Window* found = queryWindowLocked(window);
    if (!found || !sharesInputWithCallerLocked(found->threadId)) return nullptr;
    if (!enabledLocked(*found)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The activation comes first, and it moves the focus to the window it
    // activates: the focus before is the one it left (Wine answers so).
    const HWND topLevel = topLevelOfLocked(window);
    const Window* front = findWindowLocked(s.foreground);
    if (front && front->threadId == found->threadId) {
        bringToFrontLocked(topLevel);  // activation within the thread in front
    } else if (const Window* top = findWindowLocked(topLevel)) {
        noteActivationLocked(topLevel, *top);
    }
    auto focus = s.focusWindows.find(found->threadId);
    const HWND previous = focus == s.focusWindows.end() ? nullptr : focus->second;
    s.focusWindows[found->threadId] = window;
    return previous;
}

namespace sim {

HWND openModalDialog(HWND owner, const std::wstring& title, const std::wstring& className) {
    std::lock_guard<std::mutex> guard(simMutex());
    return openBoxLocked(owner, title, className, true);
}

HWND openMessageBox(HWND owner, const std::wstring& title) {
    std::lock_guard<std::mutex> guard(simMutex());
    return openBoxLocked(owner, title, L"#32770", true);
}

HWND openModelessBox(HWND owner, const std::wstring& title, const std::wstring& className) {
    std::lock_guard<std::mutex> guard(simMutex());
    return openBoxLocked(owner, title, className, false);
}

// The owner is enabled before the box goes, so that it can take the
// activation back: "the application must enable the main window before
// destroying the dialog box. Otherwise, another window will receive the
// keyboard focus and be activated" (EnableWindow).
void closeDialog(HWND dialog) {
    std::lock_guard<std::mutex> guard(simMutex());
    const Window* found = findWindowLocked(dialog);
    if (!found) return;
    if (found->modal) {
        if (Window* owner = findWindowLocked(found->owner)) {
            owner->style &= ~static_cast<DWORD>(WS_DISABLED);
        }
    }
    destroyWindowLocked(dialog);
}

void setVisible(HWND window, bool visible) {
    std::lock_guard<std::mutex> guard(simMutex());
    Window* found = findWindowLocked(window);
    if (!found) return;
    if (!visible) {
        showLocked(window, *found, SW_HIDE);
        return;
    }
    const bool wasShown = (found->style & WS_VISIBLE) != 0;
    showLocked(window, *found, SW_SHOW);
    // SW_SHOW activates; the system lets only a program in front do it.
    if (!wasShown && programInFrontLocked(*found) && !found->minimised) {
        bringToFrontLocked(window);
    }
}

HWND keyboardFocus() {
    std::lock_guard<std::mutex> guard(simMutex());
    return keyboardFocusLocked();
}

HWND activeWindowOf(HWND window) {
    std::lock_guard<std::mutex> guard(simMutex());
    const Window* found = findWindowLocked(window);
    if (!found) return nullptr;
    const auto& active = state().activeWindows;
    auto entry = active.find(found->threadId);
    return entry == active.end() ? nullptr : entry->second;
}

}  // namespace sim
