// COM and the shell's virtual-desktop manager.
#include "platform/host/sim_state.h"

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

bool sameGuid(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i) {
        if (a.Data4[i] != b.Data4[i]) return false;
    }
    return true;
}

// The shell's manager: which virtual desktop a window is on.
struct DesktopManager final : IVirtualDesktopManager {
    HRESULT STDMETHODCALLTYPE IsWindowOnCurrentVirtualDesktop(HWND window,
                                                              BOOL* onCurrent) override {
        std::lock_guard<std::mutex> guard(simMutex());
        State& s = state();
        ++s.desktopQueries;
        const Window* found = queryWindowLocked(window);
        if (!onCurrent) return invalidArgument;
        if (!found) return elementNotFound;
        if (found->failDesktop) return E_FAIL;
        *onCurrent = found->desktop == s.currentDesktop ? TRUE : FALSE;
        return S_OK;
    }
};

DesktopManager& manager() {
    static DesktopManager* instance = new DesktopManager;
    return *instance;
}

}  // namespace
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
    if (!sameGuid(classId, CLSID_VirtualDesktopManager) || !state().managerAvailable)
        return REGDB_E_CLASSNOTREG;
    if (!sameGuid(interfaceId, IID_IVirtualDesktopManager)) return noInterface;
    *object = static_cast<IVirtualDesktopManager*>(&manager());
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

}  // namespace sim
