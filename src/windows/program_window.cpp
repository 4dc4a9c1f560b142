#include "windows/program_window.h"

#include "windows/switchable_window.h"

namespace {

// Owners own owners only a few deep; the bound keeps a chain that changes
// under the walk from holding the main thread.
constexpr int kDeepestOwnerChain = 16;

}  // namespace

// The owner chain is walked with GW_OWNER rather than asked of GA_ROOTOWNER,
// which stops at an owned window that lacks WS_POPUP: some toolkits make
// their modal windows so.
HWND rootOwnerOf(HWND window) {
    HWND root = window;
    for (int depth = 0; depth < kDeepestOwnerChain; ++depth) {
        const HWND owner = GetWindow(root, GW_OWNER);
        if (owner == nullptr) break;
        root = owner;
    }
    return root;
}

HWND programWindowOf(HWND window) {
    const HWND root = rootOwnerOf(window);
    if (root == window || !isSwitchableWindow(root)) return window;
    return root;
}
