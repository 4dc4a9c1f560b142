#include "windows/activation.h"

#include "windows/window_show.h"
#include "windows/window_to_activate.h"

namespace {

// A synthetic key tap counts as input of ours, which the system may take as
// leave to change the foreground window.
void tapKey(BYTE virtualKey) {
    keybd_event(virtualKey, 0, 0, 0);
    keybd_event(virtualKey, 0, KEYEVENTF_KEYUP, 0);
}

bool requestForeground(HWND window) {
    return SetForegroundWindow(window) != 0;
}

// The last attempt: one request while our input is joined to that of the
// foreground window's thread. The input is detached at once, whatever the
// request gave, so the main thread is never left attached. While attached,
// the request waits for that thread, so a window in front that hangs is
// left alone.
bool requestWhileAttached(HWND window) {
    HWND foreground = GetForegroundWindow();
    if (foreground == nullptr || IsHungAppWindow(foreground)) return false;
    const DWORD ownThread = GetCurrentThreadId();
    const DWORD foregroundThread = GetWindowThreadProcessId(foreground, nullptr);
    if (ownThread == foregroundThread) return false;
    AttachThreadInput(ownThread, foregroundThread, TRUE);
    const bool granted = requestForeground(window);
    AttachThreadInput(ownThread, foregroundThread, FALSE);
    return granted;
}

// A minimised owner comes back to its place, its popups shown again, and the
// window in front keeps the foreground.
void restoreWithoutActivating(HWND owner) {
    showWindowWithoutWaiting(owner, SW_SHOWNOACTIVATE);
}

}  // namespace

void tapForForegroundLeave() {
    tapKey(VK_CONTROL);
}

// Each measure is tried only when the request before it was refused; when all
// are refused the window flashes instead.
int activateWindow(HWND window) {
    if (!IsWindow(window)) return 0;
    if (IsIconic(window)) showWindowWithoutWaiting(window, SW_RESTORE);
    if (requestForeground(window)) return 1;
    tapKey(VK_CONTROL);
    if (requestForeground(window)) return 1;
    tapKey(VK_SHIFT);
    if (requestForeground(window)) return 1;
    if (requestWhileAttached(window)) return 1;
    FlashWindow(window, TRUE);
    return 0;
}

// The popup is chosen before the restore, which shows the popups of a
// minimised owner again, and the requests go to the popup, which takes the
// keys. The restore is posted to the owner's thread, as every show on another
// program's window is, and is carried out once the popup has the foreground:
// a restore that activated would hand it to the owner its popup has disabled.
HWND activateProgramWindow(HWND listed) {
    const HWND target = windowToActivate(listed);
    if (target != listed && IsIconic(listed)) restoreWithoutActivating(listed);
    activateWindow(target);
    return target;
}
