#include "windows/window_list.h"

#include <atomic>
#include <cwchar>
#include <iostream>

#include "base/log.h"
#include "base/utf16_to_utf8.h"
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

// The old object answers nothing more: it is released before its successor
// is asked anything. Only the main thread holds it.
void remakeDesktopManager(DesktopManagerLink& link) {
    const bool held = link.manager != nullptr || link.lost;
    if (link.manager != nullptr) link.manager->Release();
    link.manager = makeDesktopManager();
    link.lost = held && link.manager == nullptr;
}

// After the shell has announced a new taskbar the manager is made anew at
// once; one lost while the shell was away is sought again once a round, in
// case the announcement never came.
void remakeIfDue(DesktopManagerLink& link) {
    if (desktopManagerStale.exchange(false)) {
        remakeDesktopManager(link);
    } else if (link.manager == nullptr && link.lost && !link.remakeSpent) {
        link.remakeSpent = true;
        remakeDesktopManager(link);
    }
}

}  // namespace

// The manager made here is kept until a question to it fails; COM is never
// uninitialised. Where it cannot be created (systems without virtual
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
    if (FAILED(manager->IsWindowOnCurrentVirtualDesktop(window, &onCurrentDesktop))) {
        return DesktopMembership::QueryFailed;
    }
    return onCurrentDesktop ? DesktopMembership::OnCurrentDesktop
                            : DesktopMembership::OnOtherDesktop;
}

void markDesktopManagerStale() {
    desktopManagerStale.store(true);
}

void startDesktopQuestions(DesktopManagerLink& link) {
    link.remakeSpent = false;
}

// A window the manager cannot place is not left out: the switchable-window
// test has already left out the windows that the shell cloaks for being on
// another desktop, and leaving it out would make it unreachable by Alt+Tab
// for as long as the manager fails.
bool isOnCurrentDesktop(DesktopManagerLink& link, HWND window) {
    remakeIfDue(link);
    const DesktopMembership first = desktopMembership(link.manager, window);
    if (first != DesktopMembership::QueryFailed)
        return first == DesktopMembership::OnCurrentDesktop;
    if (link.remakeSpent) return true;
    link.remakeSpent = true;
    remakeDesktopManager(link);
    return desktopMembership(link.manager, window) != DesktopMembership::OnOtherDesktop;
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
    EnumWindows(collectSwitchableWindow, reinterpret_cast<LPARAM>(&handleList));
    startDesktopQuestions(desktopManager);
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
