#include "windows/window_list.h"

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <iostream>

#include "base/log.h"
#include "base/utf16_to_utf8.h"
#include "platform/clock.h"
#include "windows/program_window.h"
#include "windows/switchable_window.h"

namespace {

// A title is kept to its first 255 UTF-16 units, as many characters as the
// ANSI read kept of a Latin title; one unit more is read to tell a pair cut
// by the buffer from a lone surrogate that ends the title.
constexpr size_t kTitleUnits = 255;
constexpr int kTitleReadUnits = static_cast<int>(kTitleUnits) + 2;

void writeStartupMembershipLine(DesktopMembership membership) {
    switch (membership) {
        case DesktopMembership::OnCurrentDesktop:
            writeDiagnosticLine(std::cout, "The window is on the current virtual desktop.");
            break;
        case DesktopMembership::OnOtherDesktop:
            writeDiagnosticLine(std::cout, kNotOnCurrentDesktopLine);
            break;
        case DesktopMembership::QueryFailed:
        case DesktopMembership::ShellGone:
            writeDiagnosticLine(std::cerr,
                                "Failed to check if the window is on the current virtual desktop.");
            break;
    }
}

// Set by the shell-watch thread when the shell announces a new taskbar; the
// main thread takes it before its next question.
std::atomic<bool> desktopManagerStale{false};

IVirtualDesktopManager* makeDesktopManager() {
    void* object = nullptr;
    const HRESULT created =
        CoCreateInstance(CLSID_VirtualDesktopManager, nullptr, CLSCTX_INPROC_SERVER,
                         IID_IVirtualDesktopManager, &object);
    if (FAILED(created)) return nullptr;
    return static_cast<IVirtualDesktopManager*>(object);
}

// The failures of a call through COM to another process whose server (here
// the shell) has ended or cut the connection. A window the shell cannot place
// fails otherwise (TYPE_E_ELEMENTNOTFOUND for a window it has no view of).
constexpr HRESULT kShellGoneFailures[] = {
    static_cast<HRESULT>(0x80010108),  // RPC_E_DISCONNECTED
    static_cast<HRESULT>(0x80010007),  // RPC_E_SERVER_DIED
    static_cast<HRESULT>(0x80010012),  // RPC_E_SERVER_DIED_DNE
    static_cast<HRESULT>(0x800401FD),  // CO_E_OBJNOTCONNECTED
    static_cast<HRESULT>(0x800706BA),  // HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE)
    static_cast<HRESULT>(0x800706BE),  // HRESULT_FROM_WIN32(RPC_S_CALL_FAILED)
    static_cast<HRESULT>(0x800706BF),  // HRESULT_FROM_WIN32(RPC_S_CALL_FAILED_DNE)
    // HRESULT_FROM_WIN32(ERROR_INVALID_STATE): what programs report from the
    // manager after Explorer crashed.
    static_cast<HRESULT>(0x8007139F),
};

// The old object answers nothing more: it is released before its successor
// is asked anything. Only the main thread holds it.
void remakeDesktopManager(DesktopManagerLink& link) {
    const bool held = link.manager != nullptr || link.lost;
    if (link.manager != nullptr) link.manager->Release();
    link.manager = makeDesktopManager();
    link.lost = held && link.manager == nullptr;
}

// While the shell is away every new manager fails at once: one is made at
// most once in kDesktopManagerRetryNs, however many windows or rounds ask.
bool remakeAllowed(const DesktopManagerLink& link) {
    return !link.remadeOnce || monotonicNanoseconds() - link.remadeAt >= kDesktopManagerRetryNs;
}

void remakeAfterShellGone(DesktopManagerLink& link) {
    link.remadeOnce = true;
    link.remadeAt = monotonicNanoseconds();
    remakeDesktopManager(link);
}

// The shell is gone: the manager is let go, and made anew when allowed.
void shellFoundGone(DesktopManagerLink& link) {
    if (link.manager != nullptr) {
        link.manager->Release();
        link.manager = nullptr;
        link.lost = true;
    }
    if (remakeAllowed(link)) remakeAfterShellGone(link);
}

// After the shell has announced a new taskbar the manager is made anew at
// once; one lost while the shell was away is sought again now and then, in
// case the announcement never came.
void remakeIfDue(DesktopManagerLink& link) {
    if (desktopManagerStale.exchange(false)) {
        remakeDesktopManager(link);
    } else if (link.manager == nullptr && link.lost && remakeAllowed(link)) {
        remakeAfterShellGone(link);
    }
}

// What one enumeration collects: the switchable windows in the order they
// stand, and how many of them a popup placed above their own place.
struct SwitchOrderCollection {
    std::vector<HWND>* handles;
    int raised = 0;
};

bool holds(const std::vector<HWND>& handles, HWND window) {
    return std::find(handles.begin(), handles.end(), window) != handles.end();
}

// The owner of a visible popup stands where its highest one stands: Windows
// keeps an owner below the popups it owns, and Wine does not raise an owner
// with the popup it activates, so the order is the same on both.
void placeOwnerAt(SwitchOrderCollection& collection, HWND owned) {
    const HWND owner = rootOwnerOf(owned);
    if (owner == owned || holds(*collection.handles, owner)) return;
    if (!isSwitchableWindow(owner)) return;
    collection.handles->push_back(owner);
    ++collection.raised;
}

BOOL CALLBACK collectInSwitchOrder(HWND window, LPARAM collectionParameter) {
    SwitchOrderCollection& collection =
        *reinterpret_cast<SwitchOrderCollection*>(collectionParameter);
    switch (windowStanding(window)) {
        case WindowStanding::Switchable:
            // Searched only when a popup placed an owner: most refreshes have none.
            if (collection.raised == 0 || !holds(*collection.handles, window)) {
                collection.handles->push_back(window);
            }
            break;
        case WindowStanding::ForItsOwner:
            placeOwnerAt(collection, window);
            break;
        case WindowStanding::Neither:
            break;
    }
    return TRUE;
}

}  // namespace

// The manager made here is kept until a question finds the shell gone; COM
// is never uninitialised. Where it cannot be created (systems without virtual
// desktops, Wine) nothing is written and the caller goes on without it.
IVirtualDesktopManager* createDesktopManager(HWND foreground) {
    CoInitialize(nullptr);
    desktopManagerStale.store(false);  // what is made now is as new as it gets
    IVirtualDesktopManager* manager = makeDesktopManager();
    if (manager == nullptr) return nullptr;
    writeStartupMembershipLine(desktopMembership(manager, foreground));
    return manager;
}

// An absent manager cannot be asked: every window then counts as being on the
// current desktop, so switching still works where virtual desktops do not.
DesktopMembership desktopMembership(IVirtualDesktopManager* manager, HWND window) {
    if (manager == nullptr) return DesktopMembership::OnCurrentDesktop;
    BOOL onCurrentDesktop = FALSE;
    const HRESULT asked = manager->IsWindowOnCurrentVirtualDesktop(window, &onCurrentDesktop);
    if (FAILED(asked)) {
        return meansShellGone(asked) ? DesktopMembership::ShellGone
                                     : DesktopMembership::QueryFailed;
    }
    return onCurrentDesktop ? DesktopMembership::OnCurrentDesktop
                            : DesktopMembership::OnOtherDesktop;
}

bool meansShellGone(HRESULT failure) {
    for (HRESULT gone : kShellGoneFailures) {
        if (failure == gone) return true;
    }
    return false;
}

void markDesktopManagerStale() {
    desktopManagerStale.store(true);
}

// A window the manager cannot place is not left out: the switchable-window
// test has already left out the windows that the shell cloaks for being on
// another desktop, and leaving it out would make it unreachable by Alt+Tab
// for as long as the manager fails. Such a failure says nothing about the
// manager, which is kept.
bool isOnCurrentDesktop(DesktopManagerLink& link, HWND window) {
    remakeIfDue(link);
    DesktopMembership membership = desktopMembership(link.manager, window);
    if (membership == DesktopMembership::ShellGone) {
        shellFoundGone(link);
        membership = desktopMembership(link.manager, window);
        // A manager made anew that finds the shell gone again is let go.
        if (membership == DesktopMembership::ShellGone) shellFoundGone(link);
    }
    return membership != DesktopMembership::OnOtherDesktop;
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
                     DesktopManagerLink& desktopManager) {
    handleList.clear();
    windowList.clear();
    SwitchOrderCollection collection{&handleList};
    EnumWindows(collectInSwitchOrder, reinterpret_cast<LPARAM>(&collection));
    for (HWND window : handleList) {
        if (!isOnCurrentDesktop(desktopManager, window)) continue;
        windowList.push_back(WindowEntry{window, std::string(), readWindowTitle(window)});
    }
}

std::string readWindowTitle(HWND window) {
    WCHAR title[kTitleReadUnits];
    const int copied = GetWindowTextW(window, title, kTitleReadUnits);
    if (copied <= 0) return std::string();
    title[kTitleReadUnits - 1] = L'\0';
    const size_t units =
        std::wcslen(title);  // a text of other length than reported ends at its NUL
    return utf8FromUtf16(title, units, kTitleUnits);
}
