// COM and the shell's virtual-desktop manager.
//
// The manager's objects are the shell's (Explorer's): an object answers only
// while the run of the shell that made it lasts. Once the shell has ended,
// every question to it fails as a broken connection does, and goes on
// failing after the shell runs again; only an object made in the new run
// answers. While the shell is away no object can be made. The windows that
// the shell cloaked for being on another desktop stay cloaked meanwhile: the
// window manager keeps the state, the shell only set it.
#include "platform/host/sim_state.h"

#include <deque>

const CLSID CLSID_VirtualDesktopManager = {
    0xAA509086, 0x5CA9, 0x4C25, {0x8F, 0x95, 0x58, 0x9D, 0x3C, 0x07, 0xB4, 0x8A}};
const IID IID_IVirtualDesktopManager = {
    0xA5CD92FF, 0x29BE, 0x454C, {0x8D, 0x04, 0xD8, 0x28, 0x79, 0xFB, 0x3F, 0x1B}};

namespace sim::detail {
namespace {

constexpr HRESULT elementNotFound = static_cast<HRESULT>(0x8002802B);
constexpr HRESULT invalidArgument = static_cast<HRESULT>(0x80070057);
constexpr HRESULT noInterface = static_cast<HRESULT>(0x80004002);
constexpr HRESULT invalidPointer = static_cast<HRESULT>(0x80004003);
constexpr HRESULT unexpected = static_cast<HRESULT>(0x8000FFFF);
// HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE), "The RPC server is
// unavailable": what programs report from the shell's virtual-desktop
// objects once Explorer has gone.
constexpr HRESULT serverUnavailable = static_cast<HRESULT>(0x800706BA);

std::atomic<uint64_t> lastShellRun{0};

bool sameGuid(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i) {
        if (a.Data4[i] != b.Data4[i]) return false;
    }
    return true;
}

// The shell restarts between two questions, when a test asked for that.
void countDownToShellRestartLocked() {
    State& s = state();
    if (s.shellRestartAfterQueries < 0) return;
    if (s.shellRestartAfterQueries-- == 0) restartShellLocked();
}

}  // namespace

// The shell's manager: which virtual desktop a window is on.
struct DesktopManagerObject final : IVirtualDesktopManager {
    uint64_t shellRun = 0;
    ULONG references = 1;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID interfaceId, void** object) override {
        if (!object) return invalidPointer;
        *object = nullptr;
        if (!sameGuid(interfaceId, IID_IVirtualDesktopManager)) return noInterface;
        AddRef();
        *object = static_cast<IVirtualDesktopManager*>(this);
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        std::lock_guard<std::mutex> guard(simMutex());
        return ++references;
    }
    ULONG STDMETHODCALLTYPE Release() override {
        std::lock_guard<std::mutex> guard(simMutex());
        if (references == 0) {
            ++state().callsOnReleasedManagers;
            return 0;
        }
        return --references;
    }

    HRESULT STDMETHODCALLTYPE IsWindowOnCurrentVirtualDesktop(HWND window,
                                                              BOOL* onCurrent) override {
        std::lock_guard<std::mutex> guard(simMutex());
        State& s = state();
        ++s.desktopQueries;
        const HRESULT answer = answerLocked(window, onCurrent);
        countDownToShellRestartLocked();
        return answer;
    }

private:
    HRESULT answerLocked(HWND window, BOOL* onCurrent) {
        State& s = state();
        if (references == 0) {
            ++s.callsOnReleasedManagers;  // a fault of the caller: Windows may crash
            return unexpected;
        }
        if (shellRun != s.shellRun || !s.shellRunning) return serverUnavailable;
        const Window* found = queryWindowLocked(window);
        if (!onCurrent) return invalidArgument;
        if (FAILED(s.everyDesktopQueryAnswer)) return s.everyDesktopQueryAnswer;
        if (!found || found->failDesktop) return elementNotFound;
        *onCurrent = found->desktop == s.currentDesktop ? TRUE : FALSE;
        return S_OK;
    }
};

namespace {

// Objects are never freed: a test may end with one still held by the product,
// and a call on one released is counted instead of reaching freed memory.
DesktopManagerObject* newManagerLocked() {
    static auto* objects = new std::deque<DesktopManagerObject>;
    objects->emplace_back();
    DesktopManagerObject* object = &objects->back();
    object->shellRun = state().shellRun;
    state().desktopManagers.push_back(object);
    return object;
}

}  // namespace

uint64_t newShellRun() {
    return ++lastShellRun;
}

}  // namespace sim::detail

using namespace sim::detail;

HRESULT WINAPI CoInitialize(LPVOID) {
    std::lock_guard<std::mutex> guard(simMutex());
    bool already = state().comInitialised;
    state().comInitialised = true;
    return already ? 1 : S_OK;  // S_FALSE when it was already initialised
}

HRESULT WINAPI CoCreateInstance(REFCLSID classId, LPUNKNOWN, DWORD, REFIID interfaceId,
                                LPVOID* object) {
    if (!object) return invalidPointer;
    *object = nullptr;
    std::lock_guard<std::mutex> guard(simMutex());
    if (sameGuid(classId, CLSID_VirtualDesktopManager)) ++state().desktopManagerRequests;
    if (!sameGuid(classId, CLSID_VirtualDesktopManager) || !state().managerAvailable)
        return REGDB_E_CLASSNOTREG;
    if (!sameGuid(interfaceId, IID_IVirtualDesktopManager)) return noInterface;
    if (!state().shellRunning) return serverUnavailable;
    *object = static_cast<IVirtualDesktopManager*>(newManagerLocked());
    return S_OK;
}

namespace sim {

void setDesktopManagerAvailable(bool available) {
    std::lock_guard<std::mutex> guard(simMutex());
    state().managerAvailable = available;
}

void setCurrentDesktop(int desktop) {
    std::lock_guard<std::mutex> guard(simMutex());
    state().currentDesktop = desktop;
}

int desktopQueries() {
    std::lock_guard<std::mutex> guard(simMutex());
    return state().desktopQueries;
}

bool comInitialised() {
    std::lock_guard<std::mutex> guard(simMutex());
    return state().comInitialised;
}

void failEveryDesktopQuery(HRESULT failure) {
    std::lock_guard<std::mutex> guard(simMutex());
    state().everyDesktopQueryAnswer = failure;
}

void restartShellAfterDesktopQueries(int questions) {
    std::lock_guard<std::mutex> guard(simMutex());
    state().shellRestartAfterQueries = questions - 1;
}

int desktopManagersMade() {
    std::lock_guard<std::mutex> guard(simMutex());
    return static_cast<int>(state().desktopManagers.size());
}

int desktopManagerRequests() {
    std::lock_guard<std::mutex> guard(simMutex());
    return state().desktopManagerRequests;
}

int desktopManagersHeld() {
    std::lock_guard<std::mutex> guard(simMutex());
    int held = 0;
    for (const DesktopManagerObject* object : state().desktopManagers) {
        if (object->references > 0) ++held;
    }
    return held;
}

int callsOnReleasedManagers() {
    std::lock_guard<std::mutex> guard(simMutex());
    return state().callsOnReleasedManagers;
}

}  // namespace sim
