// Kernel objects, COM and the virtual-desktop manager, the shell.
#include "platform/clock.h"
#include "platform/win32.h"
#include "support/desktop_test.h"

#include <cstring>
#include <thread>

namespace {

class SimSystemTest : public DesktopTest {};

TEST_F(SimSystemTest, NamedMutex_TellsTheSecondCreatorItExists) {
    HANDLE first = CreateMutexW(nullptr, TRUE, L"VelmoraMutex");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_TRUE(sim::mutexHeld(L"VelmoraMutex"));
    HANDLE second = CreateMutexW(nullptr, TRUE, L"VelmoraMutex");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(first);
    CloseHandle(second);
    EXPECT_FALSE(sim::mutexHeld(L"VelmoraMutex"));
}

TEST_F(SimSystemTest, ForeignMutex_AndFailingCreation) {
    sim::addForeignMutex(L"VelmoraMutex");
    ASSERT_NE(CreateMutexW(nullptr, TRUE, L"VelmoraMutex"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

    sim::failNextMutexCreation(ERROR_ACCESS_DENIED);
    EXPECT_EQ(CreateMutexW(nullptr, TRUE, L"Other"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_NE(CreateMutexW(nullptr, TRUE, L"Other"), nullptr);  // only the next one fails
}

TEST_F(SimSystemTest, Clock_StartsAtOneSecond_AndSleepAdvancesIt) {
    EXPECT_EQ(sim::now(), 1000000000);
    Sleep(100);
    EXPECT_EQ(monotonicNanoseconds(), 1100000000);
}

IVirtualDesktopManager* createManager() {
    void* object = reinterpret_cast<void*>(1);
    HRESULT result = CoCreateInstance(CLSID_VirtualDesktopManager, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IVirtualDesktopManager, &object);
    if (FAILED(result)) {
        EXPECT_EQ(object, nullptr);
    }
    return SUCCEEDED(result) ? static_cast<IVirtualDesktopManager*>(object) : nullptr;
}

TEST_F(SimSystemTest, DesktopManager_IsMissingWhenUnavailable) {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_TRUE(sim::comInitialised());
    sim::setDesktopManagerAvailable(false);
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_VirtualDesktopManager, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IVirtualDesktopManager, &object),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(sim::desktopManagerRequests(), 1) << "a refused request is counted too";
    EXPECT_EQ(sim::desktopManagersMade(), 0);
}

TEST_F(SimSystemTest, DesktopManager_PlacesWindowsOnTheirDesktops_AndFailsForDeadOnes) {
    IVirtualDesktopManager* manager = createManager();
    ASSERT_NE(manager, nullptr);
    HWND here = sim::addAppWindow(L"Here", L"C:\\here.exe");
    HWND there = sim::addAppWindow(L"There", L"C:\\there.exe");
    sim::moveToDesktop(there, 1);
    HWND broken = sim::addAppWindow(L"Broken", L"C:\\broken.exe");
    sim::failDesktopQuery(broken, true);
    HWND gone = sim::addAppWindow(L"Gone", L"C:\\gone.exe");
    sim::destroyWindow(gone);

    BOOL onCurrent = FALSE;
    EXPECT_EQ(manager->IsWindowOnCurrentVirtualDesktop(here, &onCurrent), S_OK);
    EXPECT_TRUE(onCurrent);
    EXPECT_EQ(manager->IsWindowOnCurrentVirtualDesktop(there, &onCurrent), S_OK);
    EXPECT_FALSE(onCurrent);
    sim::setCurrentDesktop(1);
    EXPECT_EQ(manager->IsWindowOnCurrentVirtualDesktop(there, &onCurrent), S_OK);
    EXPECT_TRUE(onCurrent);
    EXPECT_EQ(manager->IsWindowOnCurrentVirtualDesktop(broken, &onCurrent), TYPE_E_ELEMENTNOTFOUND);
    EXPECT_TRUE(FAILED(manager->IsWindowOnCurrentVirtualDesktop(gone, &onCurrent)));
    EXPECT_TRUE(FAILED(manager->IsWindowOnCurrentVirtualDesktop(nullptr, &onCurrent)));
    EXPECT_EQ(sim::desktopQueries(), 6);
}

// A manager whose connection is cut answers every question with that
// failure, and so does every one made while it lasts.
TEST_F(SimSystemTest, DesktopManager_FailsEveryQuestionWhenAskedTo_NewObjectsToo) {
    IVirtualDesktopManager* manager = createManager();
    ASSERT_NE(manager, nullptr);
    HWND here = sim::addAppWindow(L"Here", L"C:\\here.exe");
    sim::failEveryDesktopQuery(RPC_E_DISCONNECTED);

    BOOL onCurrent = FALSE;
    EXPECT_EQ(manager->IsWindowOnCurrentVirtualDesktop(here, &onCurrent), RPC_E_DISCONNECTED);
    IVirtualDesktopManager* another = createManager();
    ASSERT_NE(another, nullptr) << "the object is still made";
    EXPECT_EQ(another->IsWindowOnCurrentVirtualDesktop(here, &onCurrent), RPC_E_DISCONNECTED);

    sim::failEveryDesktopQuery(S_OK);
    EXPECT_EQ(another->IsWindowOnCurrentVirtualDesktop(here, &onCurrent), S_OK);
    EXPECT_TRUE(onCurrent);
}

NOTIFYICONDATAW trayIcon(HWND window, const wchar_t* tip) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uID = 1;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = WM_USER + 1;
    std::wcsncpy(data.szTip, tip, 127);
    return data;
}

TEST_F(SimSystemTest, TrayIcon_IsAddedOnce_AndDeletedOnce) {
    HWND window = sim::addAppWindow(L"", L"C:\\x.exe");
    NOTIFYICONDATAW data = trayIcon(window, L"Velmora Demo");
    EXPECT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data));
    ASSERT_EQ(sim::trayIcons().size(), 1u);
    EXPECT_EQ(sim::trayIcons()[0].tip, L"Velmora Demo");
    EXPECT_EQ(sim::trayIcons()[0].callbackMessage, static_cast<UINT>(WM_USER + 1));
    EXPECT_EQ(sim::trayIcons()[0].cbSize, sizeof(NOTIFYICONDATAW));
    EXPECT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &data));
    EXPECT_TRUE(sim::trayIcons().empty());
}

TEST_F(SimSystemTest, ShellExecute_StartsKnownPrograms_OpensPages_AndFailsForTheRest) {
    sim::addProgramFile(L"C:\\Windows\\System32\\notepad.exe", L"notepad.exe",
                        L"Untitled - Notepad", L"Notepad");
    EXPECT_EQ(ShellExecuteW(nullptr, L"open", L"notepad", nullptr, nullptr, SW_SHOWNORMAL),
              reinterpret_cast<HINSTANCE>(42));
    HWND notepad = FindWindowW(L"Notepad", L"Untitled - Notepad");
    ASSERT_NE(notepad, nullptr);
    EXPECT_EQ(GetForegroundWindow(), notepad);

    EXPECT_EQ(ShellExecuteW(nullptr, nullptr, L"https://velmora.example.com/buy", nullptr, nullptr,
                            SW_SHOWNORMAL),
              reinterpret_cast<HINSTANCE>(42));
    EXPECT_EQ(ShellExecuteW(nullptr, L"open", L"mspaint.exe", nullptr, nullptr, SW_SHOWNORMAL),
              reinterpret_cast<HINSTANCE>(2));
    ASSERT_EQ(sim::shellExecutions().size(), 3u);
    EXPECT_EQ(sim::shellExecutions()[1].verb, L"");
    EXPECT_EQ(sim::shellExecutions()[2].file, L"mspaint.exe");
}

// A bare name is looked for as the shell does: the current directory
// first, then the Windows folder and System32, then App Paths; a full path
// names one file.
TEST_F(SimSystemTest, ShellExecute_LooksForABareNameInTheCurrentDirectoryFirst) {
    sim::addProgramFile(L"C:\\Windows\\System32\\notepad.exe", L"notepad.exe", L"System",
                        L"Notepad");
    sim::addProgramFile(L"C:\\Downloads\\notepad.com", L"notepad.com", L"Planted", L"Notepad");
    sim::addProgramFile(L"C:\\Store\\mspaint.exe", L"mspaint.exe", L"Store Paint", L"Paint");
    sim::setCurrentDirectory(L"C:\\Downloads");
    auto opens = [](const wchar_t* file) {
        return ShellExecuteW(nullptr, L"open", file, nullptr, nullptr, SW_SHOWNORMAL);
    };
    EXPECT_EQ(opens(L"notepad"), reinterpret_cast<HINSTANCE>(42));
    EXPECT_NE(FindWindowW(L"Notepad", L"Planted"), nullptr);
    EXPECT_EQ(FindWindowW(L"Notepad", L"System"), nullptr);
    EXPECT_EQ(opens(L"c:\\windows\\system32\\NOTEPAD.EXE"), reinterpret_cast<HINSTANCE>(42));
    EXPECT_NE(FindWindowW(L"Notepad", L"System"), nullptr);
    EXPECT_EQ(opens(L"mspaint.exe"), reinterpret_cast<HINSTANCE>(2));
    sim::setRegistryString(HKEY_LOCAL_MACHINE,
                           L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\mspaint.exe",
                           L"", REG_SZ, L"\"C:\\Store\\mspaint.exe\"");
    EXPECT_EQ(opens(L"mspaint.exe"), reinterpret_cast<HINSTANCE>(42));
    EXPECT_NE(FindWindowW(L"Paint", L"Store Paint"), nullptr);
    EXPECT_EQ(opens(L"C:\\Downloads\\mspaint.exe"), reinterpret_cast<HINSTANCE>(2));
}

TEST_F(SimSystemTest, AppIcon_LoadsOnlyFromOurModuleWhileTheResourceIsThere) {
    HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(103));
    EXPECT_NE(icon, nullptr);
    EXPECT_EQ(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(104)), nullptr);
    sim::setIconResourcePresent(false);
    EXPECT_EQ(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(103)), nullptr);
}

TEST_F(SimSystemTest, LastError_BelongsToEachThread) {
    SetLastError(1234);
    DWORD other = 0;
    std::thread thread([&] { other = GetLastError(); });
    thread.join();
    EXPECT_EQ(other, 0u);
    EXPECT_EQ(GetLastError(), 1234u);
}

}  // namespace
