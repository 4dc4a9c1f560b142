// The desktop window manager's cloaking: windows that user32 calls visible
// but that are kept off the screen. The shell cloaks store apps it has
// launched or suspended in the background and the windows of other virtual
// desktops (where there are virtual desktops: while the manager is
// available); a program may cloak its own windows; an owned window is
// cloaked with its owner.
#include "platform/host/sim_state.h"

namespace sim::detail {
namespace {

DWORD cloakReasonsLocked(const Window& window) {
    DWORD reasons = window.cloakedBy;
    const State& s = state();
    if (s.managerAvailable && window.parent == nullptr && window.desktop != s.currentDesktop) {
        reasons |= DWM_CLOAKED_SHELL;
    }
    const Window* owner = window.owner != nullptr ? findWindowLocked(window.owner) : nullptr;
    if (owner != nullptr && cloakReasonsLocked(*owner) != 0) reasons |= DWM_CLOAKED_INHERITED;
    return reasons;
}

DWORD reasonOf(sim::Cloaker by) {
    return by == sim::Cloaker::Shell ? DWM_CLOAKED_SHELL : DWM_CLOAKED_APP;
}

void changeCloaking(HWND window, DWORD set, DWORD cleared) {
    std::lock_guard<std::mutex> guard(simMutex());
    if (Window* found = findWindowLocked(window))
        found->cloakedBy = (found->cloakedBy | set) & ~cleared;
}

}  // namespace
}  // namespace sim::detail

using namespace sim::detail;

// Only the cloaked state is modelled; every other attribute is refused as one
// the window manager does not know.
HRESULT WINAPI DwmGetWindowAttribute(HWND window, DWORD attribute, LPVOID value, DWORD size) {
    std::lock_guard<std::mutex> guard(simMutex());
    if (!state().windowManagerPresent) return DWM_E_COMPOSITIONDISABLED;
    const Window* found = queryWindowLocked(window);
    if (found == nullptr) return E_HANDLE;
    if (attribute != DWMWA_CLOAKED || value == nullptr || size != sizeof(DWORD))
        return E_INVALIDARG;
    *static_cast<DWORD*>(value) = cloakReasonsLocked(*found);
    return S_OK;
}

namespace sim {

void cloakWindow(HWND window, Cloaker by) {
    changeCloaking(window, reasonOf(by), 0);
}

void uncloakWindow(HWND window, Cloaker by) {
    changeCloaking(window, 0, reasonOf(by));
}

void setWindowManagerPresent(bool present) {
    std::lock_guard<std::mutex> guard(simMutex());
    state().windowManagerPresent = present;
}

}  // namespace sim
