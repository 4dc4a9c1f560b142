// A file that somebody else saved beside the program: a DLL named as one the
// system loads, or a program named as one the shell starts. It does nothing
// but leave a mark that it ran: a file "<its own path>.ran" beside it, holding
// the path of the process it ran in (UTF-16). Built twice: as a DLL
// (VELMORA_PLANTED_DLL) and as a program.
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

void leaveMark(HMODULE self) {
    wchar_t own[MAX_PATH] = {};
    wchar_t process[MAX_PATH] = {};
    GetModuleFileNameW(self, own, MAX_PATH);
    GetModuleFileNameW(nullptr, process, MAX_PATH);
    const std::wstring mark = std::wstring(own) + L".ran";
    HANDLE file = CreateFileW(mark.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, process, static_cast<DWORD>(std::wcslen(process) * sizeof(wchar_t)), &written,
              nullptr);
    CloseHandle(file);
}

}  // namespace

#ifdef VELMORA_PLANTED_DLL

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) leaveMark(instance);
    return TRUE;
}

// What a program may import from dwmapi.dll and wtsapi32.dll, so that one
// that imports them starts with this DLL in their place.
extern "C" __declspec(dllexport) HRESULT WINAPI DwmGetWindowAttribute(HWND, DWORD, PVOID, DWORD) {
    return E_NOTIMPL;
}
extern "C" __declspec(dllexport) BOOL WINAPI WTSRegisterSessionNotification(HWND, DWORD) {
    return TRUE;
}
extern "C" __declspec(dllexport) BOOL WINAPI WTSUnRegisterSessionNotification(HWND) {
    return TRUE;
}

#else

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    leaveMark(nullptr);
    return 0;
}

#endif
