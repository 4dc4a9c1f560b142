#include "app/startup.h"

#include "base/app_globals.h"
#include "app/purchase_prompts.h"
#include "app/single_instance.h"
#include "app/tray.h"
#include "app/welcome_dialog.h"
#include "engine/switch_loop.h"
#include "hook/keyboard_hook.h"
#include "res/resource.h"

namespace {

int exitCodeOfRefusal(const InstanceGuard& guard) {
    return guard.failureReason == kAlreadyRunningReason ? kExitCodeAlreadyRunning
                                                        : kExitCodeMutexFailed;
}

}  // namespace

HICON loadAppIcon() {
    HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP_ICON));
    if (icon == nullptr) {
        MessageBoxW(nullptr, L"Failed to load icon.", L"Error", MB_ICONERROR);
    }
    return icon;
}

int runApplication(HINSTANCE instance) {
    appInstance = instance;
    // The guard keeps the mutex owned until the process ends: the switch loop
    // below never returns, and the system closes the handle at the end.
    const InstanceGuard guard = ensureSingleInstance(L"VelmoraMutex", L"Velmora");
    if (guard.mutex == nullptr) {
        return exitCodeOfRefusal(guard);
    }
    createTrayIcon(loadAppIcon());
    setShortcutFailureCleanup(removeTrayIcon);
    DialogBoxParamW(appInstance, MAKEINTRESOURCEW(IDD_WELCOME), nullptr, welcomeDialogProc, 0);
    runSwitchLoop(showIdlePrompts);
}
