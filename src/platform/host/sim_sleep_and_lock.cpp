// Sleep and the lock screen: the notices a program gets when the machine
// resumes or the session is unlocked, and the low-level hooks that Windows
// takes away in such busy moments without a word.
#include "platform/host/sim_state.h"

#include <algorithm>

namespace sim::detail {
namespace {

void notifySessionWatchersLocked(WPARAM change) {
    for (const auto& [handle, registrations] : state().sessionWatchers) {
        const Window* window = findWindowLocked(handle);
        if (window == nullptr || registrations <= 0) continue;
        MSG message{};
        message.hwnd = handle;
        message.message = WM_WTSSESSION_CHANGE;
        message.wParam = change;
        message.lParam = static_cast<LPARAM>(sim::kSessionId);
        message.time = static_cast<DWORD>(nowMilliseconds());
        postLocked(window->threadId, message);
    }
}

}  // namespace
}  // namespace sim::detail

using namespace sim::detail;

// A window of ours is registered; registering it again is counted, as each
// registration needs its own unregistration. Before the session's services
// run, a registration is refused.
BOOL WINAPI WTSRegisterSessionNotification(HWND window, DWORD) {
    std::lock_guard<std::mutex> guard(simMutex());
    ++state().sessionRegistrationAttempts;
    if (queryWindowLocked(window) == nullptr) return FALSE;
    if (state().sessionRefusals > 0) {
        --state().sessionRefusals;
        SetLastError(state().sessionRefusalError);
        return FALSE;
    }
    ++state().sessionWatchers[window];
    return TRUE;
}

BOOL WINAPI WTSUnRegisterSessionNotification(HWND window) {
    std::lock_guard<std::mutex> guard(simMutex());
    auto found = state().sessionWatchers.find(window);
    if (found == state().sessionWatchers.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (--found->second == 0) state().sessionWatchers.erase(found);
    return TRUE;
}

namespace sim {

void takeHookAway(HHOOK hook) {
    std::lock_guard<std::mutex> guard(simMutex());
    auto& hooks = state().hooks;
    const auto before = hooks.size();
    hooks.erase(std::remove_if(hooks.begin(), hooks.end(),
                               [&](const Hook& installed) { return installed.handle == hook; }),
                hooks.end());
    state().hooksTakenAway += static_cast<int>(before - hooks.size());
}

void takeHooksAway() {
    std::lock_guard<std::mutex> guard(simMutex());
    state().hooksTakenAway += static_cast<int>(state().hooks.size());
    state().hooks.clear();
}

int hooksTakenAway() {
    std::lock_guard<std::mutex> guard(simMutex());
    return state().hooksTakenAway;
}

void resumeFromSleep(bool byUser) {
    std::lock_guard<std::mutex> guard(simMutex());
    broadcastLocked(WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
    if (byUser) broadcastLocked(WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0);
}

void lockSession() {
    std::lock_guard<std::mutex> guard(simMutex());
    notifySessionWatchersLocked(WTS_SESSION_LOCK);
}

void unlockSession() {
    std::lock_guard<std::mutex> guard(simMutex());
    notifySessionWatchersLocked(WTS_SESSION_UNLOCK);
}

void refuseSessionNotifications(int count, DWORD error) {
    std::lock_guard<std::mutex> guard(simMutex());
    state().sessionRefusals = count;
    state().sessionRefusalError = error;
}

int sessionRegistrationAttempts() {
    std::lock_guard<std::mutex> guard(simMutex());
    return state().sessionRegistrationAttempts;
}

int sessionNotificationWindows() {
    std::lock_guard<std::mutex> guard(simMutex());
    return static_cast<int>(state().sessionWatchers.size());
}

}  // namespace sim
