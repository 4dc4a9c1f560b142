#include "windows/window_list.h"

#include <cstring>
#include <iostream>

#include "base/log.h"
#include "windows/switchable_window.h"

namespace {

constexpr int kAnsiTitleCapacity = 256;

void writeStartupMembershipLine(DesktopMembership membership) {
    switch (membership) {
        case DesktopMembership::OnCurrentDesktop:
            writeDiagnosticLine(std::cout, "The window is on the current virtual desktop.");
            break;
        case DesktopMembership::OnOtherDesktop:
            writeDiagnosticLine(std::cout, kNotOnCurrentDesktopLine);
            break;
        case DesktopMembership::QueryFailed:
            writeDiagnosticLine(std::cerr,
                                "Failed to check if the window is on the current virtual desktop.");
            break;
    }
}

}  // namespace

// The manager lives as long as the process: it is never released and COM is
// never uninitialised. Where it cannot be created (systems without virtual
// desktops, Wine) nothing is written and the caller goes on without it.
IVirtualDesktopManager* createDesktopManager(HWND foreground) {
    CoInitialize(nullptr);
    void* object = nullptr;
    const HRESULT created =
        CoCreateInstance(CLSID_VirtualDesktopManager, nullptr, CLSCTX_INPROC_SERVER,
                         IID_IVirtualDesktopManager, &object);
    if (FAILED(created)) return nullptr;
    auto* manager = static_cast<IVirtualDesktopManager*>(object);
    writeStartupMembershipLine(desktopMembership(manager, foreground));
    return manager;
}

// An absent manager cannot be asked: every window then counts as being on the
// current desktop, so switching still works where virtual desktops do not.
DesktopMembership desktopMembership(IVirtualDesktopManager* manager, HWND window) {
    if (manager == nullptr) return DesktopMembership::OnCurrentDesktop;
    BOOL onCurrentDesktop = FALSE;
    if (FAILED(manager->IsWindowOnCurrentVirtualDesktop(window, &onCurrentDesktop))) {
        return DesktopMembership::QueryFailed;
    }
    return onCurrentDesktop ? DesktopMembership::OnCurrentDesktop
                            : DesktopMembership::OnOtherDesktop;
}

// The test of the window decides alone; the enumeration always goes on.
BOOL CALLBACK collectSwitchableWindow(HWND window, LPARAM handleList) {
    if (isSwitchableWindow(window)) {
        reinterpret_cast<std::vector<HWND>*>(handleList)->push_back(window);
    }
    return TRUE;
}

// handleList keeps its storage from one refresh to the next.
void buildWindowList(std::vector<HWND>& handleList, std::vector<WindowEntry>& windowList,
                     IVirtualDesktopManager* manager) {
    handleList.clear();
    windowList.clear();
    EnumWindows(collectSwitchableWindow, reinterpret_cast<LPARAM>(&handleList));
    for (HWND window : handleList) {
        if (desktopMembership(manager, window) != DesktopMembership::OnCurrentDesktop) continue;
        windowList.push_back(WindowEntry{window, std::string(), readAnsiTitle(window)});
    }
}

std::string readAnsiTitle(HWND window) {
    char title[kAnsiTitleCapacity];
    if (GetWindowTextA(window, title, kAnsiTitleCapacity) <= 0) return std::string();
    title[kAnsiTitleCapacity - 1] = '\0';
    return std::string(title, std::strlen(title));
}
