// Window classes and the windows the product makes for itself.
#include "platform/host/sim_state.h"

#include <algorithm>

namespace sim::detail {
namespace {

constexpr DWORD errorClassAlreadyExists = 1410;
constexpr DWORD errorCannotFindClass = 1407;

bool isAtom(LPCWSTR name) {
    return reinterpret_cast<uintptr_t>(name) <= 0xFFFF;
}

// The class procedure, or null when no such class is registered.
WNDPROC classProcedureLocked(LPCWSTR className, std::wstring& name) {
    State& s = state();
    if (!className) return nullptr;
    if (isAtom(className)) {
        auto atom = s.classAtoms.find(static_cast<ATOM>(reinterpret_cast<uintptr_t>(className)));
        if (atom == s.classAtoms.end()) return nullptr;
        name = atom->second;
    } else {
        name = className;
    }
    auto found = s.classes.find(name);
    return found == s.classes.end() ? nullptr : found->second;
}

// Makes the window under the lock; null with the system's error when it cannot be.
HWND makeWindow(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, HWND parent,
                WNDPROC& procedure) {
    std::lock_guard<std::mutex> guard(simMutex());
    Window window;
    procedure = classProcedureLocked(className, window.className);
    if (!procedure) {
        SetLastError(errorCannotFindClass);
        return nullptr;
    }
    window.messageOnly = parent == HWND_MESSAGE;
    if (parent && !window.messageOnly) {
        if (!queryWindowLocked(parent)) return nullptr;
        // Without WS_CHILD the window is top-level and the given one its owner.
        if (style & WS_CHILD)
            window.parent = parent;
        else
            window.owner = parent;
    }
    window.title = textOrEmpty(title);
    window.style = style;
    window.exStyle = exStyle;
    window.processId = ownPid;
    window.threadId = GetCurrentThreadId();
    window.procedure = procedure;
    return insertWindowLocked(window, !window.messageOnly && !window.parent);
}

}  // namespace
}  // namespace sim::detail

using namespace sim::detail;

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* windowClass) {
    if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXW) || !windowClass->lpfnWndProc ||
        !windowClass->lpszClassName || isAtom(windowClass->lpszClassName) ||
        std::wstring(windowClass->lpszClassName).size() > sim::kLongestClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> guard(simMutex());
    State& s = state();
    std::wstring name = windowClass->lpszClassName;
    if (s.classes.count(name)) {
        SetLastError(errorClassAlreadyExists);
        return 0;
    }
    s.classes[name] = windowClass->lpfnWndProc;
    ATOM atom = s.nextAtom++;
    s.classAtoms[atom] = name;
    return atom;
}

HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int,
                            int, int, int, HWND parent, HMENU, HINSTANCE, LPVOID) {
    WNDPROC procedure = nullptr;
    HWND window = makeWindow(exStyle, className, windowName, style, parent, procedure);
    if (!window) return nullptr;
    if (procedure(window, WM_CREATE, 0, 0) != -1) return window;
    // A window whose creation its procedure refuses is destroyed at once.
    procedure(window, WM_DESTROY, 0, 0);
    std::lock_guard<std::mutex> guard(simMutex());
    destroyWindowLocked(window);
    return nullptr;
}

namespace {

// What was posted to a window that its own thread destroys is flushed from
// that thread's queue and never arrives.
void discardMessagesOfGoneWindowsLocked() {
    auto& messages = threadQueues()[GetCurrentThreadId()].messages;
    messages.erase(std::remove_if(messages.begin(), messages.end(),
                                  [](const MSG& message) {
                                      return message.hwnd != nullptr &&
                                             findWindowLocked(message.hwnd) == nullptr;
                                  }),
                   messages.end());
}

}  // namespace

BOOL WINAPI DestroyWindow(HWND window) {
    WNDPROC procedure = nullptr;
    DLGPROC dialogProcedure = nullptr;
    {
        std::lock_guard<std::mutex> guard(simMutex());
        const Window* found = queryWindowLocked(window);
        if (!found) return FALSE;
        if (found->threadId != GetCurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        procedure = found->procedure;
        dialogProcedure = found->dialogProcedure;
    }
    if (procedure) procedure(window, WM_DESTROY, 0, 0);
    if (dialogProcedure) dialogProcedure(window, WM_DESTROY, 0, 0);
    std::lock_guard<std::mutex> guard(simMutex());
    destroyWindowLocked(window);
    discardMessagesOfGoneWindowsLocked();
    return TRUE;
}

LRESULT WINAPI DefWindowProcW(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}
