// The wide GUI entry of VelmoraDemo.exe. Command line and show command are
// not used: the program takes no arguments.
#include "app/startup.h"

// Before anything else: every DLL loaded from now on (by COM, the shell, the
// common dialogs or the program itself) is looked for in System32 alone,
// never in the program's folder or the current directory. The DLLs the exe
// imports are all known DLLs, which the system maps from System32 anyway.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    SetDllDirectoryW(L"");
    return runApplication(instance);
}
