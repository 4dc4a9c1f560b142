// The foreground window and the system's rules for who may change it; showing,
// minimising and flashing windows; attaching thread input.
#include "platform/host/sim_state.h"

namespace sim::detail {
namespace {

bool attachedLocked(DWORD first, DWORD second) {
    const auto& attachments = state().attachments;
    return attachments.count({first, second}) > 0 || attachments.count({second, first}) > 0;
}

// The system's conditions, of which one must hold: no foreground window, the
// caller's process is the foreground process, the caller made the last input,
// or its input is attached to that of the foreground thread. A program in
// front that has locked the foreground refuses every other program.
bool windowsRulesAllowLocked(bool tapped) {
    const State& s = state();
    const Window* current = findWindowLocked(s.foreground);
    if (!current || current->processId == ownPid) return true;
    if (s.foregroundLockedBy == current->processId) return false;
    if (tapped) return true;
    return attachedLocked(GetCurrentThreadId(), current->threadId);
}

// Whether the system lets the calling thread move the foreground now. Every
// request uses up the key tap that preceded it.
bool requestAllowedLocked() {
    State& s = state();
    bool tapped = s.keyTapSinceRequest;
    s.keyTapSinceRequest = false;
    switch (s.policy) {
        case ForegroundPolicy::WindowsRules:
            return menuWindowLocked() == nullptr && windowsRulesAllowLocked(tapped);
        case ForegroundPolicy::Grant:
            return true;
        case ForegroundPolicy::Refuse:
            return false;
        case ForegroundPolicy::GrantAfterKeyTap:
            return tapped;
        case ForegroundPolicy::GrantWhileAttached: {
            const Window* current = findWindowLocked(s.foreground);
            return current && attachedLocked(GetCurrentThreadId(), current->threadId);
        }
    }
    return false;
}

// Restoring activates; under the system's rules only a caller that may move
// the foreground activates another program's window (the key tap stays).
bool restoreActivatesLocked() {
    const State& s = state();
    return s.policy != ForegroundPolicy::WindowsRules ||
           windowsRulesAllowLocked(s.keyTapSinceRequest);
}

}  // namespace

// The caller "received the last input event" only until the user's own input:
// a key tap of ours before it no longer counts. Pressing Alt, or a click that
// has the system change the foreground, lifts a lock of the foreground.
void userInputLocked(bool liftsLock) {
    State& s = state();
    s.keyTapSinceRequest = false;
    if (liftsLock) s.foregroundLockedBy = 0;
}

// A window's owned popups go and come back with it when it is minimised and
// restored (WM_SHOWWINDOW with SW_PARENTCLOSING and SW_PARENTOPENING).
void showLocked(HWND handle, Window& window, int command) {
    switch (command) {
        case SW_HIDE:
            window.style &= ~static_cast<DWORD>(WS_VISIBLE);
            window.hiddenWithOwner = false;
            moveForegroundAwayLocked(handle);
            break;
        case SW_SHOW:
            window.style |= WS_VISIBLE;
            window.hiddenWithOwner = false;
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
            window.minimised = true;
            if (command == SW_SHOWMINIMIZED) window.style |= WS_VISIBLE;
            hideOwnedPopupsLocked(handle);
            moveForegroundAwayLocked(handle);
            break;
        case SW_SHOWNOACTIVATE:
            // "Similar to SW_SHOWNORMAL, except that the window is not
            // activated" (ShowWindow): a minimised window is restored.
            window.minimised = false;
            window.style |= WS_VISIBLE;
            showOwnedPopupsLocked(handle);
            break;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
        case SW_SHOWMAXIMIZED:
            window.minimised = false;
            window.style |= WS_VISIBLE;
            showOwnedPopupsLocked(handle);
            if (restoreActivatesLocked()) bringToFrontLocked(handle);
            break;
        default:
            break;
    }
}

}  // namespace sim::detail

using namespace sim::detail;

HWND WINAPI GetForegroundWindow() {
    std::lock_guard<std::mutex> guard(simMutex());
    return state().foreground;
}

BOOL WINAPI SetForegroundWindow(HWND window) {
    std::unique_lock<std::mutex> guard(simMutex());
    State& s = state();
    std::string waited;
    const bool waits = waitsWhileAttachedLocked(waited);
    const Window* found = queryWindowLocked(window);
    bool activatable =
        found && !found->messageOnly;  // a message-only window never holds the foreground
    bool granted = requestAllowedLocked() && activatable;
    s.foregroundRequests.push_back({window, granted});
    if (granted) bringToFrontLocked(window);
    if (waits) reportHungWait(guard, waited);
    return granted ? TRUE : FALSE;
}

BOOL WINAPI ShowWindow(HWND window, int command) {
    std::unique_lock<std::mutex> guard(simMutex());
    state().showCalls.push_back({window, command});
    Window* found = queryWindowLocked(window);
    if (!found) return FALSE;
    BOOL wasVisible = (found->style & WS_VISIBLE) ? TRUE : FALSE;
    std::string waited;
    if (waitsForUnansweringThreadLocked(window, *found, "ShowWindow", command, waited)) {
        reportHungWait(guard, waited);
        return wasVisible;
    }
    showLocked(window, *found, command);
    return wasVisible;
}

// Tells whether the caption was drawn active before: the foreground window's
// is, unless a flash has inverted it. FALSE puts it back as it was.
BOOL WINAPI FlashWindow(HWND window, BOOL invert) {
    std::lock_guard<std::mutex> guard(simMutex());
    State& s = state();
    s.flashedWindows.push_back(window);
    Window* found = queryWindowLocked(window);
    if (!found) return FALSE;
    bool drawnActive = (window == s.foreground) != found->flashInverted;
    found->flashInverted = invert ? !found->flashInverted : false;
    return drawnActive ? TRUE : FALSE;
}

BOOL WINAPI AttachThreadInput(DWORD attachingThread, DWORD attachedToThread, BOOL attach) {
    std::lock_guard<std::mutex> guard(simMutex());
    State& s = state();
    s.attachCalls.push_back({attachingThread, attachedToThread, attach});
    if (attachingThread == attachedToThread || attachingThread == 0 || attachedToThread == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (attach) {
        s.attachments.insert({attachingThread, attachedToThread});
        return TRUE;
    }
    auto found = s.attachments.find({attachingThread, attachedToThread});
    if (found == s.attachments.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    s.attachments.erase(found);
    return TRUE;
}

namespace sim {

// A click on a disabled window (its modal box is up) activates the enabled
// popup it owns, as the system does for a click it refuses, or else its
// group's last active popup when that is shown and enabled (a nested box).
void clickWindow(HWND window) {
    std::lock_guard<std::mutex> guard(simMutex());
    carryOutPostedShowsLocked(0);
    userInputLocked(true);
    Window* found = findWindowLocked(window);
    if (!found) return;
    if (found->minimised) {
        found->minimised = false;
        showOwnedPopupsLocked(window);
    }
    bringToFrontLocked(enabledLocked(*found) ? window : clickTargetOfDisabledLocked(window));
}

void clearForeground() {
    std::lock_guard<std::mutex> guard(simMutex());
    State& s = state();
    if (const Window* front = findWindowLocked(s.foreground)) {
        s.activeWindows.erase(front->threadId);
        s.focusWindows.erase(front->threadId);
    }
    s.foreground = nullptr;
}

void setForegroundPolicy(ForegroundPolicy policy) {
    std::lock_guard<std::mutex> guard(simMutex());
    state().policy = policy;
}

void lockForegroundByFrontProgram() {
    std::lock_guard<std::mutex> guard(simMutex());
    State& s = state();
    const Window* current = findWindowLocked(s.foreground);
    if (current) s.foregroundLockedBy = current->processId;
}

void unlockForeground() {
    std::lock_guard<std::mutex> guard(simMutex());
    state().foregroundLockedBy = 0;
}

std::vector<ForegroundRequest> foregroundRequests() {
    std::lock_guard<std::mutex> guard(simMutex());
    return state().foregroundRequests;
}

std::vector<AttachCall> attachCalls() {
    std::lock_guard<std::mutex> guard(simMutex());
    return state().attachCalls;
}

bool inputAttached() {
    std::lock_guard<std::mutex> guard(simMutex());
    return !state().attachments.empty();
}

std::vector<HWND> flashedWindows() {
    std::lock_guard<std::mutex> guard(simMutex());
    return state().flashedWindows;
}

std::vector<ShowCall> showCalls() {
    std::lock_guard<std::mutex> guard(simMutex());
    return state().showCalls;
}

}  // namespace sim
