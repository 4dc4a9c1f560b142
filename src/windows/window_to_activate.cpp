// Windows' own switcher and its taskbar treat a program's window and the
// windows it owns as one place, and bring back the one of them that was last
// active. Activating the owner instead leaves the keys with a window that a
// modal dialog has disabled, or with the document behind a modeless box.
#include "windows/window_to_activate.h"

namespace {

// A dialog's box may open a box of its own (Save As, then "Replace it?");
// deeper chains are not met in practice, and a bound keeps a chain that
// loops from holding the main thread.
constexpr int kDeepestPopupChain = 8;

// Minimising a window hides the popups it owns until it is restored: such a
// popup comes back with its owner.
bool comesIntoView(HWND popup, HWND listed) {
    return IsWindowVisible(popup) || IsIconic(listed);
}

// The last active popup, and that popup's own last active popup, down to the
// box the user was last in. A popup the program has hidden (a modeless box
// closed by hiding it) ends the walk where it stands.
HWND lastActivePopupChain(HWND listed) {
    HWND chosen = listed;
    for (int depth = 0; depth < kDeepestPopupChain; ++depth) {
        const HWND next = GetLastActivePopup(chosen);
        if (next == nullptr || next == chosen || next == listed) break;
        if (!comesIntoView(next, listed)) break;
        chosen = next;
    }
    return chosen;
}

}  // namespace

// None of these calls waits for the window's program: they read the
// window's state as the system keeps it.
HWND windowToActivate(HWND listed) {
    const HWND chosen = lastActivePopupChain(listed);
    if (IsWindowEnabled(chosen)) return chosen;
    // Disabled with no last active popup to be had (the owner was activated
    // by other means since its dialog opened): the popup that takes input.
    const HWND enabled = GetWindow(chosen, GW_ENABLEDPOPUP);
    if (enabled != nullptr && enabled != chosen && comesIntoView(enabled, listed)) return enabled;
    return chosen;
}
