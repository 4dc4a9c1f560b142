// Message queues of the real threads: posting, waiting, peeking, dispatching.
#include "platform/host/sim_state.h"

#include <chrono>

namespace sim::detail {
namespace {

constexpr DWORD errorInvalidThreadId = 1444;

bool matches(const MSG& message, HWND window, UINT filterMin, UINT filterMax) {
    if (message.message == WM_QUIT) return true;
    if (window == reinterpret_cast<HWND>(static_cast<intptr_t>(-1)) && message.hwnd) return false;
    if (window && window != reinterpret_cast<HWND>(static_cast<intptr_t>(-1)) &&
        message.hwnd != window) {
        return false;
    }
    if (filterMin == 0 && filterMax == 0) return true;
    return message.message >= filterMin && message.message <= filterMax;
}

MSG makeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Takes (or copies) the first matching message of the queue; the WM_QUIT of
// PostQuitMessage comes only when no posted message is left to take.
bool takeLocked(ThreadQueue& queue, MSG* out, HWND window, UINT filterMin, UINT filterMax,
                bool remove) {
    for (auto at = queue.messages.begin(); at != queue.messages.end(); ++at) {
        if (!matches(*at, window, filterMin, filterMax)) continue;
        *out = *at;
        if (remove) queue.messages.erase(at);
        return true;
    }
    if (!queue.quitPosted) return false;
    *out = makeMessage(nullptr, WM_QUIT, queue.quitCode, 0);
    if (remove) queue.quitPosted = false;
    return true;
}

MSG makeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG made{};
    made.hwnd = window;
    made.message = message;
    made.wParam = wParam;
    made.lParam = lParam;
    made.time = static_cast<DWORD>(nowMilliseconds());
    made.pt = state().cursor;
    return made;
}

}  // namespace

bool postLocked(DWORD threadId, const MSG& message) {
    threadQueues()[threadId].messages.push_back(message);
    messagePosted().notify_all();
    return true;
}

void broadcastLocked(UINT message, WPARAM wParam, LPARAM lParam) {
    for (const auto& [handle, window] : state().windows) {
        const bool topLevel = !window.messageOnly && window.parent == nullptr;
        if (topLevel && window.processId == ownPid) {
            postLocked(window.threadId, makeMessage(handle, message, wParam, lParam));
        }
    }
}

// Registered messages last as long as the session, across desktops made
// afresh; the same name (letter case aside) always gives the same number.
UINT registerWindowMessageLocked(const std::wstring& name) {
    static auto* registered = new std::map<std::wstring, UINT>;
    std::wstring key = name;
    for (wchar_t& unit : key) {
        if (unit >= L'A' && unit <= L'Z') unit = static_cast<wchar_t>(unit - L'A' + L'a');
    }
    auto found = registered->find(key);
    if (found != registered->end()) return found->second;
    const UINT number = 0xC000 + static_cast<UINT>(registered->size());
    (*registered)[key] = number;
    return number;
}

namespace {

bool ownsHooksLocked(DWORD thread) {
    for (const Hook& hook : state().hooks) {
        if (hook.threadId == thread) return true;
    }
    return false;
}

}  // namespace

// Every other real thread that waits in GetMessageW or owns a hook gets
// WM_QUIT; waits (at most 2 s) until each has left GetMessageW (or ended) and
// its hooks are gone. A thread that has not got there yet keeps its WM_QUIT.
void endBlockedThreads(std::unique_lock<std::mutex>& guard) {
    DWORD me = GetCurrentThreadId();
    std::map<DWORD, uint64_t> targets;
    for (auto& [thread, queue] : threadQueues()) {
        if (thread != me && !queue.ended && (queue.waiting || ownsHooksLocked(thread))) {
            targets[thread] = queue.departures;
        }
    }
    for (const auto& target : targets)
        postLocked(target.first, makeMessage(nullptr, WM_QUIT, 0, 0));
    auto left = [&](DWORD thread) {
        const ThreadQueue& queue = threadQueues()[thread];
        return queue.ended || queue.departures != targets[thread];
    };
    auto settled = [&] {
        for (const auto& target : targets) {
            if (!left(target.first) || ownsHooksLocked(target.first)) return false;
        }
        return true;
    };
    getMessageLeft().wait_for(guard, std::chrono::seconds(2), settled);
    for (auto& [thread, queue] : threadQueues()) {
        if (!targets.count(thread) || left(thread)) {
            queue.messages.clear();
            queue.quitPosted = false;  // a PostQuitMessage of the last test is gone too
        }
    }
}

}  // namespace sim::detail

using namespace sim::detail;

BOOL WINAPI PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard<std::mutex> guard(simMutex());
    state().postedMessages.push_back({window, message, wParam, lParam});
    if (window == HWND_BROADCAST) {
        broadcastLocked(message, wParam, lParam);
        return TRUE;
    }
    if (!window)
        return postLocked(GetCurrentThreadId(), makeMessage(nullptr, message, wParam, lParam));
    const Window* found = queryWindowLocked(window);
    if (!found) return FALSE;
    // Another program's queue is beyond the simulation: the message is accepted and lost.
    if (found->processId != ownPid) return TRUE;
    return postLocked(found->threadId, makeMessage(window, message, wParam, lParam));
}

UINT WINAPI RegisterWindowMessageW(LPCWSTR name) {
    if (!name || *name == L'\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> guard(simMutex());
    return registerWindowMessageLocked(name);
}

BOOL WINAPI PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard<std::mutex> guard(simMutex());
    if (!isRealThread(threadId)) {
        SetLastError(errorInvalidThreadId);
        return FALSE;
    }
    return postLocked(threadId, makeMessage(nullptr, message, wParam, lParam));
}

void WINAPI PostQuitMessage(int exitCode) {
    DWORD me = GetCurrentThreadId();
    std::lock_guard<std::mutex> guard(simMutex());
    ThreadQueue& queue = threadQueues()[me];
    queue.quitPosted = true;
    queue.quitCode = static_cast<WPARAM>(exitCode);
    messagePosted().notify_all();
}

BOOL WINAPI GetMessageW(MSG* message, HWND window, UINT filterMin, UINT filterMax) {
    if (!message) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    DWORD me = GetCurrentThreadId();
    std::unique_lock<std::mutex> guard(simMutex());
    carryOutPostedShowsLocked(me);  // the other programs run while this thread waits
    ThreadQueue& queue = threadQueues()[me];
    queue.waiting = true;
    while (!takeLocked(queue, message, window, filterMin, filterMax, true)) {
        messagePosted().wait(guard);
    }
    queue.waiting = false;
    ++queue.departures;
    getMessageLeft().notify_all();
    return message->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI PeekMessageW(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
    if (!message) return FALSE;
    DWORD me = GetCurrentThreadId();
    std::lock_guard<std::mutex> guard(simMutex());
    ThreadQueue& queue = threadQueues()[me];
    return takeLocked(queue, message, window, filterMin, filterMax, (remove & PM_REMOVE) != 0)
               ? TRUE
               : FALSE;
}

BOOL WINAPI TranslateMessage(const MSG*) {
    return FALSE;
}

LRESULT WINAPI DispatchMessageW(const MSG* message) {
    if (!message || !message->hwnd) return 0;
    WNDPROC procedure = nullptr;
    DLGPROC dialogProcedure = nullptr;
    {
        std::lock_guard<std::mutex> guard(simMutex());
        const Window* found = queryWindowLocked(message->hwnd);
        if (!found) return 0;
        procedure = found->procedure;
        dialogProcedure = found->dialogProcedure;
    }
    if (procedure)
        return procedure(message->hwnd, message->message, message->wParam, message->lParam);
    if (dialogProcedure) {
        return dialogProcedure(message->hwnd, message->message, message->wParam, message->lParam);
    }
    return 0;
}

// Called at once on this thread. A window's font is kept by the system's
// own classes and the dialog manager, whose answers these are; other
// messages go to the window's procedure.
LRESULT WINAPI SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC procedure = nullptr;
    DLGPROC dialogProcedure = nullptr;
    {
        std::lock_guard<std::mutex> guard(simMutex());
        Window* found = queryWindowLocked(window);
        if (!found) return 0;
        if (message == WM_GETFONT) return reinterpret_cast<LRESULT>(found->font);
        if (message == WM_SETFONT) {
            found->font = reinterpret_cast<HFONT>(wParam);
            return 0;
        }
        procedure = found->procedure;
        dialogProcedure = found->dialogProcedure;
    }
    if (procedure) return procedure(window, message, wParam, lParam);
    if (dialogProcedure) return dialogProcedure(window, message, wParam, lParam);
    return 0;
}

namespace sim {

// A modal loop stops at WM_QUIT and leaves it for the loop outside.
int pumpThreadMessages() {
    int dispatched = 0;
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE) && message.message != WM_QUIT) {
        PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);
        DispatchMessageW(&message);
        ++dispatched;
    }
    return dispatched;
}

std::vector<PostedMessage> postedMessages() {
    std::lock_guard<std::mutex> guard(simMutex());
    return state().postedMessages;
}

int queuedMessages() {
    DWORD me = GetCurrentThreadId();
    std::lock_guard<std::mutex> guard(simMutex());
    const ThreadQueue& queue = threadQueues()[me];
    return static_cast<int>(queue.messages.size()) + (queue.quitPosted ? 1 : 0);
}

bool windowThreadIdle(HWND window) {
    std::lock_guard<std::mutex> guard(simMutex());
    const Window* found = findWindowLocked(window);
    if (!found) return false;
    const auto queue = threadQueues().find(found->threadId);
    if (queue == threadQueues().end()) return false;
    return queue->second.waiting && queue->second.messages.empty();
}

bool hookThreadsIdle() {
    std::lock_guard<std::mutex> guard(simMutex());
    for (const Hook& hook : state().hooks) {
        const ThreadQueue& queue = threadQueues()[hook.threadId];
        if (!queue.ended && (!queue.waiting || !queue.messages.empty())) return false;
    }
    return true;
}

int threadsWaitingForMessages() {
    std::lock_guard<std::mutex> guard(simMutex());
    int waiting = 0;
    for (const auto& entry : threadQueues()) {
        if (entry.second.waiting) ++waiting;
    }
    return waiting;
}

}  // namespace sim
