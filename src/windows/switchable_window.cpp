#include "windows/switchable_window.h"

#include "base/system_dll.h"

namespace {

// Class names and titles are read into fixed arrays: the test runs for every
// top-level window at every refresh and must not touch the heap.
constexpr int kTextCapacity = 256;

// Exact equality of two NUL-terminated texts, unit by unit; stops at the
// first unit that differs.
bool sameText(const wchar_t* a, const wchar_t* b) {
    while (*a != L'\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

bool isExcludedClass(const wchar_t* className) {
    return sameText(className, L"Windows.UI.Core.CoreWindow") ||
           sameText(className, L"MSCTFIME UI") || sameText(className, L"TextInputWindowClass");
}

// A read that fails leaves an empty text; a longer text is cut by the system
// at the capacity it is given.
void readClassName(HWND window, wchar_t (&className)[kTextCapacity]) {
    if (GetClassNameW(window, className, kTextCapacity) <= 0) className[0] = L'\0';
}

void readTitle(HWND window, wchar_t (&title)[kTextCapacity]) {
    for (wchar_t& unit : title) unit = L'\0';
    if (GetWindowTextW(window, title, kTextCapacity) <= 0) title[0] = L'\0';
}

// Frame windows host store applications: only their own helper titles and an
// empty title exclude them; the shell and root-owner tests do not apply.
int isSwitchableFrameWindow(HWND window) {
    wchar_t title[kTextCapacity];
    readTitle(window, title);
    if (sameText(title, L"Windows Shell Experience Host")) return 0;
    if (sameText(title, L"Microsoft Text Input Application")) return 0;
    return title[0] != L'\0' ? 1 : 0;
}

int isSwitchableOtherWindow(HWND window) {
    wchar_t title[kTextCapacity];
    readTitle(window, title);
    if (sameText(title, L"Microsoft Text Input Application")) return 0;
    if (sameText(title, L"Program Manager")) return 0;
    if (GetShellWindow() == window) return 0;
    return GetAncestor(window, GA_ROOTOWNER) == window ? 1 : 0;
}

int passesClassAndTitleTests(HWND window) {
    wchar_t className[kTextCapacity];
    readClassName(window, className);
    if (isExcludedClass(className)) return 0;
    if (sameText(className, L"ApplicationFrameWindow")) return isSwitchableFrameWindow(window);
    return isSwitchableOtherWindow(window);
}

bool isToolWindow(HWND window) {
    return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
}

// A tool window (a tooltip, a palette) stands for nobody: a tooltip is kept
// on top of every window while its owner stays where it is.
WindowStanding untitledStanding(HWND window) {
    if (isToolWindow(window)) return WindowStanding::Neither;
    return GetWindow(window, GW_OWNER) != nullptr ? WindowStanding::ForItsOwner
                                                  : WindowStanding::Neither;
}

// The cheap queries come first, so that most windows (hidden ones above all)
// are rejected before any text is read; the first rejection ends the test.
int passesUser32Tests(HWND window) {
    if (!IsWindowVisible(window)) return 0;
    if (GetWindowTextLengthW(window) == 0) return 0;
    if (isToolWindow(window)) return 0;
    if (GetAncestor(window, GA_ROOT) != window) return 0;
    if (GetWindow(window, GW_OWNER) != nullptr) return 0;
    return passesClassAndTitleTests(window);
}

// Windows 10 and later keep some windows that user32 calls visible off the
// screen: store apps that the system has launched or suspended in the
// background, windows that their program or the shell has hidden this way.
// A switch to one would bring nothing into view. A query that fails (no
// window manager or no dwmapi.dll, Wine, a window that has just gone) counts
// as not cloaked.
bool isCloaked(HWND window) {
    const auto askWindowManager =
        systemFunctionAs<decltype(&DwmGetWindowAttribute)>(L"dwmapi.dll", "DwmGetWindowAttribute");
    if (askWindowManager == nullptr) return false;
    DWORD cloaked = 0;
    const HRESULT asked = askWindowManager(window, DWMWA_CLOAKED, &cloaked, sizeof cloaked);
    return SUCCEEDED(asked) && cloaked != 0;
}

}  // namespace

// The cloaked state is asked last, so that only a window that would be listed
// pays for one more call.
int isSwitchableWindow(HWND window) {
    if (!passesUser32Tests(window)) return 0;
    return isCloaked(window) ? 0 : 1;
}

// The same queries in the same order as the test of a switchable window; only
// a visible untitled window is asked two more (its style and its owner).
WindowStanding windowStanding(HWND window) {
    if (!IsWindowVisible(window)) return WindowStanding::Neither;
    if (GetWindowTextLengthW(window) == 0) return untitledStanding(window);
    if (isToolWindow(window)) return WindowStanding::Neither;
    if (GetAncestor(window, GA_ROOT) != window) return WindowStanding::Neither;
    if (GetWindow(window, GW_OWNER) != nullptr) return WindowStanding::ForItsOwner;
    if (!passesClassAndTitleTests(window) || isCloaked(window)) return WindowStanding::Neither;
    return WindowStanding::Switchable;
}
