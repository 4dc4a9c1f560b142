#include "windows/window_show.h"

void showWindowWithoutWaiting(HWND window, int command) {
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
        ShowWindow(window, command);
        return;
    }
    ShowWindowAsync(window, command);
}
