// Windows of the simulated desktop: their life, their properties and the
// product's queries about them.
#include "platform/host/sim_state.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace sim::detail {
namespace {

constexpr DWORD errorInvalidIndex = 1413;

// Copies at most capacity - 1 units and a NUL; returns the units copied.
template <typename Char, typename Convert>
int copyCut(const std::wstring& text, Char* out, int capacity, Convert convert) {
    if (!out || capacity <= 0) return 0;
    size_t units = std::min(text.size(), static_cast<size_t>(capacity - 1));
    for (size_t i = 0; i < units; ++i) out[i] = convert(text[i]);
    out[units] = 0;
    return static_cast<int>(units);
}

wchar_t sameUnit(wchar_t unit) {
    return unit;
}

template <typename Char, typename Convert>
int readText(HWND window, Char* out, int capacity, bool title, Convert convert) {
    std::lock_guard<std::mutex> guard(simMutex());
    Window* found = queryWindowLocked(window);
    if (!found || (title ? found->failTitle : found->failClass)) {
        if (out && capacity > 0) out[0] = 0;
        return 0;
    }
    return copyCut(title ? found->title : found->className, out, capacity, convert);
}

void collectDoomed(HWND window, std::vector<HWND>& doomed) {
    if (std::find(doomed.begin(), doomed.end(), window) != doomed.end()) return;
    doomed.push_back(window);
    for (const auto& [handle, other] : state().windows) {
        if (other.parent == window || other.owner == window) collectDoomed(handle, doomed);
    }
}

}  // namespace

Window* findWindowLocked(HWND window) {
    auto found = state().windows.find(window);
    return found == state().windows.end() ? nullptr : &found->second;
}

Window* queryWindowLocked(HWND window) {
    State& s = state();
    if (window) ++s.queries[window];
    Window* found = findWindowLocked(window);
    if (found && found->vanishAfter == 0) {
        destroyWindowLocked(window);
        found = nullptr;
    }
    if (!found) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (found->vanishAfter > 0) --found->vanishAfter;
    return found;
}

// Children and owned windows go with their window, as on the real desktop.
void destroyWindowLocked(HWND window) {
    State& s = state();
    if (!findWindowLocked(window)) return;
    std::vector<HWND> doomed;
    collectDoomed(window, doomed);
    const bool frontGoes = std::find(doomed.begin(), doomed.end(), s.foreground) != doomed.end();
    const Window* front = findWindowLocked(s.foreground);
    const HWND frontOwner = front ? front->owner : nullptr;
    for (HWND gone : doomed) forgetPopupLocked(gone);
    for (HWND gone : doomed) {
        s.windows.erase(gone);
        s.zOrder.erase(std::remove(s.zOrder.begin(), s.zOrder.end(), gone), s.zOrder.end());
        if (s.shellWindow == gone) s.shellWindow = nullptr;
        forgetPendingShowsLocked(gone);
    }
    for (auto* threadWindows : {&s.activeWindows, &s.focusWindows}) {
        for (auto entry = threadWindows->begin(); entry != threadWindows->end();) {
            entry =
                findWindowLocked(entry->second) ? std::next(entry) : threadWindows->erase(entry);
        }
    }
    // The active window that goes hands the activation on: to its owner
    // first, as a closing dialog gives it back to the window it came from.
    if (frontGoes) activateNextWindowLocked(nullptr, frontOwner);
}

namespace {

bool topmost(HWND handle) {
    const Window* window = findWindowLocked(handle);
    return window && (window->exStyle & WS_EX_TOPMOST);
}

// Where a window rises to: the top of the z-order for a topmost window, just
// below the last topmost window for any other.
std::vector<HWND>::iterator bandTop(std::vector<HWND>& order, bool ofTopmost) {
    if (ofTopmost) return order.begin();
    return std::find_if(order.begin(), order.end(), [](HWND other) { return !topmost(other); });
}

// An owned window is always above its owner: the owner's owned windows are
// lifted just above it, keeping their own order.
void liftOwnedAboveLocked(HWND owner) {
    std::vector<HWND>& order = state().zOrder;
    std::vector<HWND> owned;
    for (HWND other : order) {
        const Window* window = findWindowLocked(other);
        if (window && window->owner == owner && other != owner) owned.push_back(other);
    }
    if (owned.empty()) return;
    for (HWND lifted : owned) order.erase(std::find(order.begin(), order.end(), lifted));
    order.insert(std::find(order.begin(), order.end(), owner), owned.begin(), owned.end());
    for (HWND lifted : owned) liftOwnedAboveLocked(lifted);
}

}  // namespace

void raiseLocked(HWND window) {
    std::vector<HWND>& order = state().zOrder;
    auto at = std::find(order.begin(), order.end(), window);
    if (at == order.end()) return;
    order.erase(at);
    order.insert(bandTop(order, topmost(window)), window);
    liftOwnedAboveLocked(window);
}

// At the bottom of the z-order, no longer topmost; its owned windows stay
// just above it.
void sendToBottomLocked(HWND window) {
    std::vector<HWND>& order = state().zOrder;
    auto at = std::find(order.begin(), order.end(), window);
    if (at == order.end()) return;
    order.erase(at);
    order.push_back(window);
    if (Window* found = findWindowLocked(window))
        found->exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
    liftOwnedAboveLocked(window);
}

// Activation takes the window to the top of its band, with its owners just
// below it; the caption each window draws follows, whatever FlashWindow did
// to it. The thread that had the foreground loses its active window and
// focus to the window's thread.
void bringToFrontLocked(HWND window) {
    State& s = state();
    Window* previous = findWindowLocked(s.foreground);
    Window* next = findWindowLocked(window);
    if (previous) previous->flashInverted = false;
    if (next) next->flashInverted = false;
    if (s.foreground != window) endMenuLocked();
    if (previous && (!next || previous->threadId != next->threadId)) {
        s.activeWindows.erase(previous->threadId);
        s.focusWindows.erase(previous->threadId);
    }
    s.foreground = window;
    if (!next) return;
    noteActivationLocked(window, *next);
    const HWND root = rootOwnerLocked(window);
    if (root != window) raiseLocked(root);
    raiseLocked(window);
}

// The window stops being able to hold the foreground: its owner, else the
// next visible, restored, enabled top-level window in z-order is activated,
// which raises it; the window itself keeps its place.
void moveForegroundAwayLocked(HWND window) {
    State& s = state();
    if (s.foreground != window) return;
    const Window* leaving = findWindowLocked(window);
    activateNextWindowLocked(window, leaving ? leaving->owner : nullptr);
}

namespace {

bool canTakeActivationLocked(HWND handle, HWND leaving) {
    const State& s = state();
    const Window* candidate = findWindowLocked(handle);
    return handle != leaving && candidate && (candidate->style & WS_VISIBLE) &&
           !candidate->minimised && candidate->desktop == s.currentDesktop &&
           enabledLocked(*candidate) && !candidate->messageOnly && !candidate->parent;
}

}  // namespace

// "A window must be enabled before it can be activated ... Otherwise, another
// window will receive the keyboard focus and be activated" (EnableWindow):
// a disabled window is passed over.
void activateNextWindowLocked(HWND leaving, HWND preferred) {
    State& s = state();
    if (const Window* front = findWindowLocked(s.foreground)) {
        s.activeWindows.erase(front->threadId);
        s.focusWindows.erase(front->threadId);
    }
    s.foreground = nullptr;
    if (preferred && canTakeActivationLocked(preferred, leaving)) {
        bringToFrontLocked(preferred);
        return;
    }
    for (HWND other : s.zOrder) {
        if (canTakeActivationLocked(other, leaving)) {
            bringToFrontLocked(other);
            return;
        }
    }
}

// A window's text is set from a NUL-terminated string: it ends at the first
// NUL. It is held in UTF-16 units, as Windows holds it: a character that a
// test gives whole (wchar_t is 32 bits here) is held as its surrogate pair.
std::wstring untilNul(const std::wstring& text) {
    std::wstring units;
    for (wchar_t unit : text.substr(0, text.find(L'\0'))) {
        const uint32_t code = static_cast<uint32_t>(unit);
        if (code < 0x10000 || code > 0x10FFFF) {
            units.push_back(unit);
            continue;
        }
        units.push_back(static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10)));
        units.push_back(static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    }
    return units;
}

HWND insertWindowLocked(const Window& window, bool listed) {
    State& s = state();
    HWND handle = newHandle<HWND>();
    s.windows[handle] = window;
    if (listed) {
        s.zOrder.push_back(handle);
        raiseLocked(handle);  // at the top of its band, as a new window of its kind goes
    }
    return handle;
}

HWND addWindowLocked(const WindowSpec& desc) {
    Window window;
    window.title = untilNul(desc.title);
    window.className = desc.className;
    window.style = desc.style;
    window.exStyle = desc.exStyle;
    window.owner = desc.owner;
    window.parent = desc.parent;
    window.minimised = desc.minimised;
    window.desktop = desc.desktop;
    window.processId = desc.processId;
    if (window.processId == 0) {
        ProcessSpec process;
        process.imagePath = desc.imagePath;
        window.processId = addProcessLocked(process);
    }
    window.threadId = threadOfProcessLocked(window.processId);
    return insertWindowLocked(window, desc.parent == nullptr);
}

}  // namespace sim::detail

using namespace sim::detail;

BOOL WINAPI EnumWindows(WNDENUMPROC callback, LPARAM parameter) {
    if (!callback) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<HWND> snapshot;
    {
        std::lock_guard<std::mutex> guard(simMutex());
        ++state().enumerations;
        snapshot = state().zOrder;
    }
    for (HWND window : snapshot) {
        if (!callback(window, parameter)) return FALSE;
    }
    return TRUE;
}

BOOL WINAPI IsWindow(HWND window) {
    std::lock_guard<std::mutex> guard(simMutex());
    return queryWindowLocked(window) ? TRUE : FALSE;
}

// Visible when it and every parent carry WS_VISIBLE.
BOOL WINAPI IsWindowVisible(HWND window) {
    std::lock_guard<std::mutex> guard(simMutex());
    const Window* found = queryWindowLocked(window);
    for (int depth = 0; found && depth < 64; ++depth) {
        if ((found->style & WS_VISIBLE) == 0) return FALSE;
        if (!found->parent) return TRUE;
        found = findWindowLocked(found->parent);
    }
    return FALSE;
}

BOOL WINAPI IsIconic(HWND window) {
    std::lock_guard<std::mutex> guard(simMutex());
    const Window* found = queryWindowLocked(window);
    return found && found->minimised ? TRUE : FALSE;
}

int WINAPI GetWindowTextLengthW(HWND window) {
    std::lock_guard<std::mutex> guard(simMutex());
    const Window* found = queryWindowLocked(window);
    return found ? static_cast<int>(found->title.size()) : 0;
}

int WINAPI GetWindowTextW(HWND window, LPWSTR text, int capacity) {
    return readText(window, text, capacity, true, sameUnit);
}

int WINAPI GetWindowTextA(HWND window, LPSTR text, int capacity) {
    return readText(window, text, capacity, true, narrowUnitLocked);
}

int WINAPI GetClassNameW(HWND window, LPWSTR name, int capacity) {
    return readText(window, name, capacity, false, sameUnit);
}

int WINAPI GetClassNameA(HWND window, LPSTR name, int capacity) {
    return readText(window, name, capacity, false, narrowUnitLocked);
}

LONG WINAPI GetWindowLongW(HWND window, int index) {
    std::lock_guard<std::mutex> guard(simMutex());
    const Window* found = queryWindowLocked(window);
    if (!found) return 0;
    if (index == GWL_STYLE) {
        return static_cast<LONG>(found->style | (found->minimised ? WS_MINIMIZE : 0));
    }
    if (index == GWL_EXSTYLE) return static_cast<LONG>(found->exStyle);
    SetLastError(errorInvalidIndex);
    return 0;
}

HWND WINAPI GetAncestor(HWND window, UINT flags) {
    std::lock_guard<std::mutex> guard(simMutex());
    State& s = state();
    const Window* found = queryWindowLocked(window);
    if (!found || window == s.desktopWindow) return nullptr;
    if (flags == GA_PARENT)
        return found->parent        ? found->parent
               : found->messageOnly ? s.messageWindow
                                    : s.desktopWindow;
    if (flags != GA_ROOT && flags != GA_ROOTOWNER) return nullptr;
    HWND root = window;
    for (int depth = 0; depth < 64 && found->parent && findWindowLocked(found->parent); ++depth) {
        root = found->parent;
        found = findWindowLocked(root);
    }
    if (flags == GA_ROOT) return root;
    // The chain GetParent walks: parents of children, owners of popups only.
    for (int depth = 0; depth < 64; ++depth) {
        HWND next = (found->style & WS_CHILD)   ? found->parent
                    : (found->style & WS_POPUP) ? found->owner
                                                : nullptr;
        if (!next || !findWindowLocked(next)) break;
        root = next;
        found = findWindowLocked(root);
    }
    return root;
}

// Children come in the order they were made, as a dialog's come in template
// order; top-level windows in z-order.
HWND WINAPI GetWindow(HWND window, UINT command) {
    std::lock_guard<std::mutex> guard(simMutex());
    const Window* found = queryWindowLocked(window);
    if (!found) return nullptr;
    const State& s = state();
    if (command == GW_OWNER) return findWindowLocked(found->owner) ? found->owner : nullptr;
    if (command == GW_ENABLEDPOPUP) return enabledPopupLocked(window);
    if (command == GW_CHILD) {
        for (const auto& [handle, other] : s.windows) {
            if (other.parent == window) return handle;
        }
        return nullptr;
    }
    if (command != GW_HWNDNEXT) return nullptr;
    if (found->parent == nullptr) {
        auto at = std::find(s.zOrder.begin(), s.zOrder.end(), window);
        return at == s.zOrder.end() || at + 1 == s.zOrder.end() ? nullptr : *(at + 1);
    }
    for (auto at = s.windows.upper_bound(window); at != s.windows.end(); ++at) {
        if (at->second.parent == found->parent) return at->first;
    }
    return nullptr;
}

HWND WINAPI GetShellWindow() {
    std::lock_guard<std::mutex> guard(simMutex());
    return state().shellWindow;
}

HWND WINAPI GetDesktopWindow() {
    std::lock_guard<std::mutex> guard(simMutex());
    return state().desktopWindow;
}

DWORD WINAPI GetWindowThreadProcessId(HWND window, LPDWORD processId) {
    std::lock_guard<std::mutex> guard(simMutex());
    const Window* found = queryWindowLocked(window);
    if (!found) return 0;
    if (processId) *processId = found->processId;
    return found->threadId;
}

namespace {

bool sameIgnoringCase(const std::wstring& a, const wchar_t* b) {
    size_t length = std::wcslen(b);
    if (a.size() != length) return false;
    for (size_t i = 0; i < length; ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    }
    return true;
}

bool foundBy(const Window& candidate, LPCWSTR className, LPCWSTR windowName) {
    return (!className || sameIgnoringCase(candidate.className, className)) &&
           (!windowName || sameIgnoringCase(candidate.title, windowName));
}

}  // namespace

// Names match in any case. Top-level windows are searched in z-order, then
// message-only windows, as FindWindowEx does with no parent and no child.
HWND WINAPI FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    std::lock_guard<std::mutex> guard(simMutex());
    State& s = state();
    for (HWND window : s.zOrder) {
        if (foundBy(s.windows.at(window), className, windowName)) return window;
    }
    for (const auto& [handle, candidate] : s.windows) {
        if (candidate.messageOnly && handle != s.messageWindow &&
            foundBy(candidate, className, windowName))
            return handle;
    }
    return nullptr;
}

BOOL WINAPI GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement) {
    std::lock_guard<std::mutex> guard(simMutex());
    const Window* found = queryWindowLocked(window);
    if (!found || !placement) return FALSE;
    *placement = WINDOWPLACEMENT{};
    placement->length = sizeof(WINDOWPLACEMENT);
    placement->showCmd = found->minimised ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
    return TRUE;
}

namespace sim {

HWND addWindow(const WindowSpec& desc) {
    std::lock_guard<std::mutex> guard(simMutex());
    return addWindowLocked(desc);
}

HWND addAppWindow(const std::wstring& title, const std::wstring& imagePath) {
    WindowSpec desc;
    desc.title = title;
    desc.imagePath = imagePath;
    return addWindow(desc);
}

void destroyWindow(HWND window) {
    std::lock_guard<std::mutex> guard(simMutex());
    destroyWindowLocked(window);
}

namespace {
template <typename Change>
void changeWindow(HWND window, Change change) {
    std::lock_guard<std::mutex> guard(simMutex());
    if (Window* found = findWindowLocked(window)) change(*found);
}
}  // namespace

void setTitle(HWND window, const std::wstring& title) {
    changeWindow(window, [&](Window& w) { w.title = untilNul(title); });
}

void setStyle(HWND window, DWORD style) {
    changeWindow(window, [&](Window& w) { w.style = style; });
}

void setMinimised(HWND window, bool minimised) {
    std::lock_guard<std::mutex> guard(simMutex());
    Window* found = findWindowLocked(window);
    if (!found || found->minimised == minimised) return;
    found->minimised = minimised;
    if (minimised) {
        hideOwnedPopupsLocked(window);
    } else {
        showOwnedPopupsLocked(window);
    }
}

void failTitleReads(HWND window, bool fail) {
    changeWindow(window, [&](Window& w) { w.failTitle = fail; });
}

void failClassReads(HWND window, bool fail) {
    changeWindow(window, [&](Window& w) { w.failClass = fail; });
}

void vanishAfterQueries(HWND window, int queries) {
    changeWindow(window, [&](Window& w) { w.vanishAfter = queries < 0 ? 0 : queries; });
}

void moveToDesktop(HWND window, int desktop) {
    changeWindow(window, [&](Window& w) { w.desktop = desktop; });
}

void failDesktopQuery(HWND window, bool fail) {
    changeWindow(window, [&](Window& w) { w.failDesktop = fail; });
}

int queriesMade(HWND window) {
    std::lock_guard<std::mutex> guard(simMutex());
    auto found = state().queries.find(window);
    return found == state().queries.end() ? 0 : found->second;
}

void setShellWindow(HWND window) {
    std::lock_guard<std::mutex> guard(simMutex());
    state().shellWindow = window;
}

std::vector<HWND> zOrder() {
    std::lock_guard<std::mutex> guard(simMutex());
    return state().zOrder;
}

int enumerations() {
    std::lock_guard<std::mutex> guard(simMutex());
    return state().enumerations;
}

HWND findOwnWindow(const std::wstring& className) {
    std::lock_guard<std::mutex> guard(simMutex());
    for (const auto& [handle, window] : state().windows) {
        if (window.processId == ownPid && window.className == className) return handle;
    }
    return nullptr;
}

bool isMessageOnly(HWND window) {
    std::lock_guard<std::mutex> guard(simMutex());
    const Window* found = findWindowLocked(window);
    return found && found->messageOnly;
}

}  // namespace sim
