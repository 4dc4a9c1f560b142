// Named events and the wait for them and for a thread's messages at once,
// in the simulated desktop's time: a wait with a timeout ends once the clock
// (moved by Sleep or by the test) has passed it.
#include "platform/host/sim_state.h"

namespace sim::detail {
namespace {

std::atomic<int> timedWaiters{0};

// The first object set, by index; -1 when none is; -2 when a handle is no event.
int firstSetLocked(DWORD count, const HANDLE* handles) {
    for (DWORD i = 0; i < count; ++i) {
        const auto object = state().objects.find(handles[i]);
        if (object == state().objects.end() || object->second.kind != ObjectKind::Event) return -2;
        const auto event = state().events.find(object->second.eventName);
        if (event != state().events.end() && event->second) return static_cast<int>(i);
    }
    return -1;
}

bool messageWaitingLocked(const ThreadQueue& queue) {
    return !queue.messages.empty() || queue.quitPosted;
}

}  // namespace

void wakeTimedWaiters() {
    if (timedWaiters.load() == 0) return;
    {
        std::lock_guard<std::mutex> guard(simMutex());
    }  // a waiter is in its wait, or has not looked yet
    messagePosted().notify_all();
}

}  // namespace sim::detail

using namespace sim::detail;

HANDLE WINAPI OpenEventW(DWORD, BOOL, LPCWSTR name) {
    std::lock_guard<std::mutex> guard(simMutex());
    const std::wstring text = textOrEmpty(name);
    if (!state().events.count(text)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    HANDLE handle = newHandle<HANDLE>();
    KernelObject object;
    object.kind = ObjectKind::Event;
    object.eventName = text;
    state().objects[handle] = object;
    return handle;
}

// Any message in the queue wakes it, whether or not the thread has looked at
// it before (Windows wakes only for input that arrived since the thread last
// looked; a thread that empties its queue before each wait sees no
// difference). Waiting for all objects at once is not modelled.
DWORD WINAPI MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                       DWORD milliseconds, DWORD) {
    if (waitAll || (count > 0 && handles == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    const int64_t deadline = milliseconds == INFINITE
                                 ? INT64_MAX
                                 : sim::now() + static_cast<int64_t>(milliseconds) * 1000000;
    const DWORD me = GetCurrentThreadId();
    std::unique_lock<std::mutex> guard(simMutex());
    carryOutPostedShowsLocked(me);  // the other programs run while this thread waits
    ThreadQueue& queue = threadQueues()[me];
    queue.waiting = true;
    ++timedWaiters;
    DWORD result = WAIT_TIMEOUT;
    while (true) {
        const int set = firstSetLocked(count, handles);
        if (set == -2) {
            SetLastError(ERROR_INVALID_HANDLE);
            result = WAIT_FAILED;
            break;
        }
        if (set >= 0) {
            result = WAIT_OBJECT_0 + static_cast<DWORD>(set);
            break;
        }
        if (messageWaitingLocked(queue)) {
            result = WAIT_OBJECT_0 + count;
            break;
        }
        if (sim::now() >= deadline) break;
        messagePosted().wait(guard);
    }
    --timedWaiters;
    queue.waiting = false;
    ++queue.departures;
    getMessageLeft().notify_all();
    return result;
}

namespace sim {

void setNamedEvent(const std::wstring& name, bool set) {
    std::lock_guard<std::mutex> guard(simMutex());
    state().events[name] = set;
    messagePosted().notify_all();
}

void removeNamedEvent(const std::wstring& name) {
    std::lock_guard<std::mutex> guard(simMutex());
    state().events.erase(name);
}

int openEventHandles() {
    std::lock_guard<std::mutex> guard(simMutex());
    int open = 0;
    for (const auto& [handle, object] : state().objects) {
        if (object.kind == ObjectKind::Event) ++open;
    }
    return open;
}

}  // namespace sim
