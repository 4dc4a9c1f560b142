#include "app/resume_watch.h"

#include "hook/hook_handle.h"

namespace {

// PBT_APMRESUMEAUTOMATIC comes after every resume; PBT_APMRESUMESUSPEND
// follows it when a person woke the machine. Either asks; requests that come
// close together make one renewal.
bool resumedOrUnlocked(UINT message, WPARAM wParam) {
    if (message == WM_POWERBROADCAST) {
        return wParam == PBT_APMRESUMEAUTOMATIC || wParam == PBT_APMRESUMESUSPEND;
    }
    return message == WM_WTSSESSION_CHANGE && wParam == WTS_SESSION_UNLOCK;
}

}  // namespace

// A refusal (the session's services not yet running at logon) leaves the
// resume notice, which needs no registration, to bring the hook back.
void listenForResumeAndUnlock(HWND window) {
    WTSRegisterSessionNotification(window, NOTIFY_FOR_THIS_SESSION);
}

void stopListeningForResumeAndUnlock(HWND window) {
    WTSUnRegisterSessionNotification(window);
}

void noticeResumeOrUnlock(UINT message, WPARAM wParam) {
    if (resumedOrUnlocked(message, wParam)) requestKeyboardHookRenewal();
}
