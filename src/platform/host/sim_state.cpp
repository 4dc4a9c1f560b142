// The one process-wide state of the simulated desktop and its reset.
#include "platform/host/sim_state.h"

#include <atomic>

namespace sim::detail {

const wchar_t* const ownImagePath = L"C:\\Program Files\\Velmora\\VelmoraDemo.exe";

// Never destroyed: detached threads of the product may still reach the state
// while the process exits.
std::mutex& simMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

State& state() {
    static State* desktop = new State;
    return *desktop;
}

std::map<DWORD, ThreadQueue>& threadQueues() {
    static auto* queues = new std::map<DWORD, ThreadQueue>;
    return *queues;
}

std::condition_variable& messagePosted() {
    static auto* posted = new std::condition_variable;
    return *posted;
}

std::condition_variable& getMessageLeft() {
    static auto* left = new std::condition_variable;
    return *left;
}

std::atomic<HHOOK>& lastChainedHookSlot() {
    static auto* slot = new std::atomic<HHOOK>(nullptr);
    return *slot;
}

namespace {
std::atomic<uintptr_t> nextHandle{0x10000};
}  // namespace

uintptr_t newHandleValue() {
    return nextHandle.fetch_add(4);
}

std::wstring fileNameOf(const std::wstring& path) {
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring textOrEmpty(LPCWSTR text) {
    return text ? std::wstring(text) : std::wstring();
}

}  // namespace sim::detail

namespace sim {

using namespace detail;

void reset() {
    std::unique_lock<std::mutex> guard(simMutex());
    endBlockedThreads(guard);
    State& s = state();
    // Assigned member by member into the same objects, so references the
    // test API handed out stay valid.
    s = State{};
    lastChainedHookSlot().store(nullptr, std::memory_order_relaxed);
    installStockProcessesLocked();
    installStockFilesLocked();
    // The session's services run, and say so by their event.
    s.events[L"Global\\TermSrvReadyEvent"] = true;
    Window desktop;
    desktop.className = L"#32769";
    desktop.style = WS_VISIBLE | WS_POPUP;
    desktop.processId = 620;  // csrss.exe draws the desktop
    desktop.threadId = threadOfProcessLocked(desktop.processId);
    s.desktopWindow = insertWindowLocked(desktop, false);  // never enumerated
    Window message = desktop;
    message.className = L"Message";
    message.style = 0;
    message.messageOnly = true;
    s.messageWindow = insertWindowLocked(message, false);
    resetClock();
}

}  // namespace sim
