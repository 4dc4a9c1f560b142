// Kernel objects of the stand-in: the virtual clock, last error, thread ids,
// our module, named mutexes.
#include "platform/clock.h"
#include "platform/host/sim_state.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

namespace sim::detail {
namespace {

constexpr int64_t clockStart = 1000000000;
std::atomic<int64_t> clockNanoseconds{clockStart};
std::atomic<DWORD> nextThreadId{0x1000};
thread_local DWORD lastError = 0;
thread_local DWORD ownThreadId = 0;

// The event a test asked for during a Sleep; armed is read without the lock
// so that the Sleeps of polling threads cost no more than before.
struct SleepEvent {
    std::mutex mutex;
    std::atomic<bool> armed{false};
    DWORD atLeastMs = 0;
    std::function<void()> event;
};

SleepEvent& sleepEvent() {
    static auto* pending = new SleepEvent;
    return *pending;
}

// Taken under the lock, run outside it: the event may call the stand-in.
void runSleepEvent(DWORD milliseconds) {
    SleepEvent& pending = sleepEvent();
    if (!pending.armed.load()) return;
    std::function<void()> event;
    {
        std::lock_guard<std::mutex> guard(pending.mutex);
        if (!pending.armed.load() || milliseconds < pending.atLeastMs) return;
        event = std::move(pending.event);
        pending.event = nullptr;
        pending.armed.store(false);
    }
    event();
}

HINSTANCE const ownModule = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x140000000ull));

HANDLE openMutexLocked(const std::wstring& name) {
    State& s = state();
    HANDLE handle = newHandle<HANDLE>();
    KernelObject object;
    object.kind = ObjectKind::Mutex;
    object.mutexName = name;
    s.objects[handle] = object;
    if (!name.empty()) ++s.mutexHandles[name];
    return handle;
}

// Guarded on its own: GetCurrentThreadId is called with simMutex held.
std::mutex& realThreadsMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::set<DWORD>& realThreads() {
    static auto* threads = new std::set<DWORD>;
    return *threads;
}

// A thread that ends is no longer one that messages can be posted to.
struct RealThreadExit {
    DWORD id = 0;
    ~RealThreadExit() {
        if (id == 0) return;
        std::lock_guard<std::mutex> guard(realThreadsMutex());
        realThreads().erase(id);
    }
};
thread_local RealThreadExit realThreadExit;

}  // namespace

bool isRealThread(DWORD threadId) {
    std::lock_guard<std::mutex> guard(realThreadsMutex());
    return realThreads().count(threadId) > 0;
}

DWORD newSimulatedThreadId() {
    return nextThreadId.fetch_add(4);
}

int64_t nowMilliseconds() {
    return clockNanoseconds.load() / 1000000;
}

void resetClock() {
    clockNanoseconds.store(clockStart);
    SleepEvent& pending = sleepEvent();
    std::lock_guard<std::mutex> guard(pending.mutex);
    pending.armed.store(false);
    pending.event = nullptr;
}

}  // namespace sim::detail

using namespace sim::detail;

int64_t monotonicNanoseconds() {
    return clockNanoseconds.load();
}

// While a thread of ours sleeps, the other programs take their messages.
void WINAPI Sleep(DWORD milliseconds) {
    {
        std::lock_guard<std::mutex> guard(simMutex());
        carryOutPostedShowsLocked(GetCurrentThreadId());
    }
    clockNanoseconds.fetch_add(static_cast<int64_t>(milliseconds) * 1000000);
    wakeTimedWaiters();
    runSleepEvent(milliseconds);
    std::this_thread::yield();  // a polling thread lets the others run
}

DWORD WINAPI GetLastError() {
    return lastError;
}

void WINAPI SetLastError(DWORD error) {
    lastError = error;
}

DWORD WINAPI GetCurrentThreadId() {
    if (ownThreadId == 0) {
        ownThreadId = newSimulatedThreadId();
        realThreadExit.id = ownThreadId;
        std::lock_guard<std::mutex> guard(realThreadsMutex());
        realThreads().insert(ownThreadId);
    }
    return ownThreadId;
}

HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName) {
    if (moduleName == nullptr) return ownModule;
    SetLastError(126);  // ERROR_MOD_NOT_FOUND: no other module is modelled
    return nullptr;
}

HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL, LPCWSTR name) {
    std::lock_guard<std::mutex> guard(simMutex());
    State& s = state();
    if (s.failNextMutex) {
        s.failNextMutex = false;
        SetLastError(s.nextMutexError);
        return nullptr;
    }
    std::wstring text = textOrEmpty(name);
    bool exists = !text.empty() && (s.foreignMutexes.count(text) || s.mutexHandles[text] > 0);
    HANDLE handle = openMutexLocked(text);
    SetLastError(exists ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

namespace sim {

int64_t now() {
    return clockNanoseconds.load();
}

void advance(int64_t ns) {
    {
        std::lock_guard<std::mutex> guard(simMutex());
        carryOutPostedShowsLocked(0);
    }
    clockNanoseconds.fetch_add(ns);
    wakeTimedWaiters();
}

void duringNextSleep(DWORD atLeastMs, std::function<void()> event) {
    SleepEvent& pending = sleepEvent();
    std::lock_guard<std::mutex> guard(pending.mutex);
    pending.atLeastMs = atLeastMs;
    pending.event = std::move(event);
    pending.armed.store(true);
}

HINSTANCE moduleHandle() {
    return ownModule;
}

DWORD ownProcessId() {
    return ownPid;
}

void addForeignMutex(const std::wstring& name) {
    std::lock_guard<std::mutex> guard(simMutex());
    state().foreignMutexes.insert(name);
}

void failNextMutexCreation(DWORD error) {
    std::lock_guard<std::mutex> guard(simMutex());
    state().failNextMutex = true;
    state().nextMutexError = error;
}

bool mutexHeld(const std::wstring& name) {
    std::lock_guard<std::mutex> guard(simMutex());
    State& s = state();
    auto ours = s.mutexHandles.find(name);
    return s.foreignMutexes.count(name) > 0 || (ours != s.mutexHandles.end() && ours->second > 0);
}

}  // namespace sim
