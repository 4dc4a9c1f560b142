// Programs whose thread stops answering: the calls that would wait for such a
// thread, the asynchronous shows queued until it answers again, and the
// system's verdict that a window hangs.
#include "platform/host/sim_state.h"

#include <algorithm>
#include <cstdio>

namespace sim::detail {
namespace {

// The system calls a window hung once its thread has not taken a message
// for this long.
constexpr int64_t kHungAfterNs = 5'000'000'000;

std::string hungWaitMessage(const char* call, HWND window) {
    char text[128];
    std::snprintf(text, sizeof text, "%s waited on hung window %p", call,
                  static_cast<void*>(window));
    return text;
}

void applyPendingShowsLocked(DWORD threadId) {
    State& s = state();
    std::vector<ShowCall> due;
    std::vector<ShowCall> kept;
    for (const ShowCall& show : s.pendingShows) {
        const Window* window = findWindowLocked(show.window);
        (window && window->threadId == threadId ? due : kept).push_back(show);
    }
    s.pendingShows = kept;
    for (const ShowCall& show : due) {
        if (Window* window = findWindowLocked(show.window)) {
            showLocked(show.window, *window, show.command);
        }
    }
}

}  // namespace

bool unansweringLocked(const Window& window) {
    return window.threadId != GetCurrentThreadId() &&
           state().unansweringThreads.count(window.threadId) > 0;
}

bool waitsForUnansweringThreadLocked(HWND handle, const Window& window, const char* call,
                                     int command, std::string& message) {
    if (!unansweringLocked(window)) return false;
    State& s = state();
    s.hungWaits.push_back({handle, call});
    s.pendingShows.push_back({handle, command, false});
    message = hungWaitMessage(call, handle);
    return true;
}

bool waitsWhileAttachedLocked(std::string& message) {
    State& s = state();
    const Window* front = findWindowLocked(s.foreground);
    if (!front || !unansweringLocked(*front)) return false;
    const DWORD caller = GetCurrentThreadId();
    if (s.attachments.count({caller, front->threadId}) == 0 &&
        s.attachments.count({front->threadId, caller}) == 0) {
        return false;
    }
    s.hungWaits.push_back({s.foreground, "SetForegroundWindow while attached"});
    message = hungWaitMessage("SetForegroundWindow while attached", s.foreground);
    return true;
}

// The reporter is test code: it runs with the lock let go.
void reportHungWait(std::unique_lock<std::mutex>& guard, const std::string& message) {
    std::function<void(const std::string&)> reporter = state().hungWaitReporter;
    guard.unlock();
    if (reporter) reporter(message);
}

void carryOutPostedShowsLocked(DWORD waitingThread) {
    State& s = state();
    std::vector<ShowCall> due;
    std::vector<ShowCall> kept;
    for (const ShowCall& show : s.pendingShows) {
        const Window* window = findWindowLocked(show.window);
        const bool takes = window && s.unansweringThreads.count(window->threadId) == 0 &&
                           (window->threadId == waitingThread || !isRealThread(window->threadId));
        (takes ? due : kept).push_back(show);
    }
    if (due.empty()) return;
    s.pendingShows = kept;
    for (const ShowCall& show : due) {
        if (Window* window = findWindowLocked(show.window)) {
            showLocked(show.window, *window, show.command);
        }
    }
}

void forgetPendingShowsLocked(HWND window) {
    auto& pending = state().pendingShows;
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [window](const ShowCall& show) { return show.window == window; }),
                  pending.end());
}

}  // namespace sim::detail

using namespace sim::detail;

// "This function posts a show-window event to the message queue of the
// given window" (ShowWindowAsync): the window's own thread carries it out
// when it next takes its messages (see carryOutPostedShowsLocked), never
// while the caller is still in the call.
BOOL WINAPI ShowWindowAsync(HWND window, int command) {
    std::lock_guard<std::mutex> guard(simMutex());
    State& s = state();
    s.showCalls.push_back({window, command, true});
    if (!queryWindowLocked(window)) return FALSE;
    s.pendingShows.push_back({window, command, true});
    return TRUE;  // the show was started
}

BOOL WINAPI IsHungAppWindow(HWND window) {
    std::lock_guard<std::mutex> guard(simMutex());
    const Window* found = queryWindowLocked(window);
    if (!found || !unansweringLocked(*found)) return FALSE;
    const int64_t since = state().unansweringThreads.at(found->threadId);
    return sim::now() - since >= kHungAfterNs ? TRUE : FALSE;
}

namespace sim {

void stopAnswering(HWND window) {
    std::lock_guard<std::mutex> guard(simMutex());
    const Window* found = findWindowLocked(window);
    if (!found) return;
    state().unansweringThreads.emplace(found->threadId, sim::now());
}

void answerAgain(HWND window) {
    std::lock_guard<std::mutex> guard(simMutex());
    const Window* found = findWindowLocked(window);
    if (!found) return;
    const DWORD threadId = found->threadId;
    state().unansweringThreads.erase(threadId);
    applyPendingShowsLocked(threadId);
}

std::vector<HungWait> hungWaits() {
    std::lock_guard<std::mutex> guard(simMutex());
    return state().hungWaits;
}

void reportHungWaits(std::function<void(const std::string& message)> reporter) {
    std::lock_guard<std::mutex> guard(simMutex());
    state().hungWaitReporter = std::move(reporter);
}

void letProgramsAnswer() {
    std::lock_guard<std::mutex> guard(simMutex());
    carryOutPostedShowsLocked(0);
}

size_t pendingShows() {
    std::lock_guard<std::mutex> guard(simMutex());
    return state().pendingShows.size();
}

}  // namespace sim
