// Thread priorities: each real thread of ours keeps the one it set for
// itself; the simulation runs every thread the same, so only tests read them.
#include "platform/host/sim_state.h"

#include <map>

namespace sim::detail {
namespace {

// What GetCurrentThread gives: (HANDLE)-2, a pseudo handle, not a handle of
// the process's handle table.
const HANDLE currentThreadPseudoHandle = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

std::mutex& prioritiesMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::map<DWORD, int>& priorities() {
    static auto* byThread = new std::map<DWORD, int>;
    return *byThread;
}

// A thread that never set its priority runs at the normal one.
int priorityOf(DWORD thread) {
    std::lock_guard<std::mutex> guard(prioritiesMutex());
    const auto found = priorities().find(thread);
    return found == priorities().end() ? THREAD_PRIORITY_NORMAL : found->second;
}

bool validPriority(int priority) {
    return (priority >= THREAD_PRIORITY_LOWEST && priority <= THREAD_PRIORITY_HIGHEST) ||
           priority == THREAD_PRIORITY_IDLE || priority == THREAD_PRIORITY_TIME_CRITICAL;
}

}  // namespace
}  // namespace sim::detail

using namespace sim::detail;

HANDLE WINAPI GetCurrentThread() {
    return currentThreadPseudoHandle;
}

// Only the calling thread's pseudo handle is modelled; no thread of ours
// sets another's priority.
BOOL WINAPI SetThreadPriority(HANDLE thread, int priority) {
    if (thread != currentThreadPseudoHandle) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!validPriority(priority)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DWORD me = GetCurrentThreadId();
    std::lock_guard<std::mutex> guard(prioritiesMutex());
    priorities()[me] = priority;
    return TRUE;
}

int WINAPI GetThreadPriority(HANDLE thread) {
    if (thread != currentThreadPseudoHandle) {
        SetLastError(ERROR_INVALID_HANDLE);
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    return priorityOf(GetCurrentThreadId());
}

namespace sim {

int hookThreadPriority() {
    DWORD owner = 0;
    {
        std::lock_guard<std::mutex> guard(simMutex());
        if (state().hooks.empty()) return THREAD_PRIORITY_NORMAL;
        owner = state().hooks.front().threadId;
    }
    return priorityOf(owner);
}

}  // namespace sim
