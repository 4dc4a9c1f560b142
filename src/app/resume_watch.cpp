#include "app/resume_watch.h"

#include <string>

#include "base/log.h"
#include "base/system_dll.h"
#include "hook/hook_handle.h"
#include "platform/clock.h"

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

// Set once every service the session's notices need runs.
constexpr wchar_t kSessionServicesReady[] = L"Global\\TermSrvReadyEvent";
constexpr int kMostTries = 12;
constexpr int64_t kRetryIntervalNs = 5'000'000'000;

// A registration for the session's notices that the system refused and that
// is to be tried again. Only the listener's thread touches it.
struct PendingRegistration {
    HWND window = nullptr;
    int tries = 0;  // made so far; 0: nothing is pending
    DWORD firstError = 0;
    HANDLE servicesReady = nullptr;  // the services' ready event, awaited while open
    int64_t nextTryAt = 0;           // without the event: when to try again
};
thread_local PendingRegistration pending;
thread_local HWND registeredWindow = nullptr;

enum class Registration { Made, Refused, Unavailable };

Registration tryToRegister(HWND window, DWORD& error) {
    const auto registerWindow = systemFunctionAs<decltype(&WTSRegisterSessionNotification)>(
        L"wtsapi32.dll", "WTSRegisterSessionNotification");
    if (registerWindow == nullptr) return Registration::Unavailable;
    if (registerWindow(window, NOTIFY_FOR_THIS_SESSION)) {
        registeredWindow = window;
        return Registration::Made;
    }
    error = GetLastError();
    return Registration::Refused;
}

void stopAwaitingServices() {
    if (pending.servicesReady != nullptr) CloseHandle(pending.servicesReady);
    pending.servicesReady = nullptr;
}

void endPending() {
    stopAwaitingServices();
    pending = PendingRegistration{};
}

void giveUp(DWORD error) {
    logMessage("The session's lock and unlock notices could not be registered (error " +
                   std::to_string(error) + " at try " + std::to_string(pending.tries) +
                   "); the keyboard hook is put back after a resume only.",
               "error");
    endPending();
}

// The services are ready, or it is time: one more try, and a line once the
// story has an end.
void tryAgain() {
    stopAwaitingServices();
    ++pending.tries;
    DWORD error = 0;
    const Registration result = tryToRegister(pending.window, error);
    if (result == Registration::Made) {
        logMessage("The session's lock and unlock notices were registered at try " +
                       std::to_string(pending.tries) + " (the first failed with error " +
                       std::to_string(pending.firstError) + ").",
                   "");
        endPending();
    } else if (result == Registration::Refused && pending.tries < kMostTries) {
        pending.nextTryAt = monotonicNanoseconds() + kRetryIntervalNs;
    } else {
        giveUp(error);
    }
}

// INFINITE while the ready event is awaited; rounded up, so that a wait
// never ends before the try is due.
DWORD millisecondsUntilNextTry() {
    if (pending.servicesReady != nullptr) return INFINITE;
    const int64_t left = pending.nextTryAt - monotonicNanoseconds();
    return left <= 0 ? 0 : static_cast<DWORD>((left + 999'999) / 1'000'000);
}

}  // namespace

// A program started at logon may ask before the session's services run, and
// is refused (RPC_S_INVALID_BINDING). It asks again once their ready event is
// set where the system has one, otherwise every 5 s, at most 12 times in all;
// meanwhile the resume notice, which needs no registration, brings the hook
// back.
void listenForResumeAndUnlock(HWND window) {
    endPending();
    registeredWindow = nullptr;
    DWORD error = 0;
    if (tryToRegister(window, error) != Registration::Refused) return;
    pending.window = window;
    pending.tries = 1;
    pending.firstError = error;
    pending.servicesReady = OpenEventW(SYNCHRONIZE, FALSE, kSessionServicesReady);
    if (pending.servicesReady == nullptr) {
        pending.nextTryAt = monotonicNanoseconds() + kRetryIntervalNs;
    }
}

// Messages come first; the thread sleeps in one wait for a message, the
// ready event or the next try, and never spins.
bool takeListenerMessage(MSG& message) {
    while (pending.tries > 0) {
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) return message.message != WM_QUIT;
        const DWORD objects = pending.servicesReady != nullptr ? 1 : 0;
        const DWORD woke = MsgWaitForMultipleObjects(objects, &pending.servicesReady, FALSE,
                                                     millisecondsUntilNextTry(), QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0 + objects) continue;  // a message
        if (woke == WAIT_FAILED) {
            giveUp(GetLastError());
        } else if (objects == 1 || millisecondsUntilNextTry() == 0) {
            tryAgain();
        }
    }
    return GetMessageW(&message, nullptr, 0, 0) > 0;
}

void stopListeningForResumeAndUnlock(HWND window) {
    endPending();
    if (registeredWindow != window) return;
    registeredWindow = nullptr;
    const auto unregisterWindow = systemFunctionAs<decltype(&WTSUnRegisterSessionNotification)>(
        L"wtsapi32.dll", "WTSUnRegisterSessionNotification");
    if (unregisterWindow != nullptr) unregisterWindow(window);
}

void noticeResumeOrUnlock(UINT message, WPARAM wParam) {
    if (resumedOrUnlocked(message, wParam)) requestKeyboardHookRenewal();
}
