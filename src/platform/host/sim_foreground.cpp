// The foreground window and the system's rules for who may change it; showing,
// minimising and flashing windows; attaching thread input.
#include "platform/host/sim_state.h"

namespace sim::detail {
namespace {

bool attachedLocked(DWORD first, DWORD second) {
    const auto& attachments = state().attachments;
    return attachments.count({first, second}) > 0 || attachments.count({second, first}) > 0;
}

// Whether the system lets the calling thread move the foreground now. Every
// request uses up the key tap that preceded it.
bool requestAllowedLocked() {
    State& s = state();
    bool tapped = s.keyTapSinceRequest;
    s.keyTapSinceRequest = false;
    switch (s.policy) {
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

}  // namespace

void showLocked(HWND handle, Window& window, int command) {
    switch (command) {
        case SW_HIDE:
            window.style &= ~static_cast<DWORD>(WS_VISIBLE);
            moveForegroundAwayLocked(handle);
            break;
        case SW_SHOW:
            window.style |= WS_VISIBLE;
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
            window.minimised = true;
            if (command == SW_SHOWMINIMIZED) window.style |= WS_VISIBLE;
            moveForegroundAwayLocked(handle);
            break;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
        case SW_SHOWMAXIMIZED:
            window.minimised = false;
            window.style |= WS_VISIBLE;
            bringToFrontLocked(handle);  // restoring activates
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

BOOL WINAPI FlashWindow(HWND window, BOOL) {
    std::lock_guard<std::mutex> guard(simMutex());
    state().flashedWindows.push_back(window);
    queryWindowLocked(window);
    return FALSE;  // the window was not highlighted before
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

void clickWindow(HWND window) {
    std::lock_guard<std::mutex> guard(simMutex());
    Window* found = findWindowLocked(window);
    if (!found) return;
    found->minimised = false;
    bringToFrontLocked(window);
}

void clearForeground() {
    std::lock_guard<std::mutex> guard(simMutex());
    state().foreground = nullptr;
}

void setForegroundPolicy(ForegroundPolicy policy) {
    std::lock_guard<std::mutex> guard(simMutex());
    state().policy = policy;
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
