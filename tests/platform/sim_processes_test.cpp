// Processes: who may be opened, image paths and their buffer rule, the
// Toolhelp snapshot, and handles that must be closed.
#include "platform/win32.h"
#include "support/desktop_test.h"

#include <string>
#include <vector>

namespace {

class SimProcessesTest : public DesktopTest {};

std::vector<std::wstring> snapshotNames(HANDLE snapshot) {
    std::vector<std::wstring> names;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        names.push_back(entry.szExeFile);
    }
    return names;
}

TEST_F(SimProcessesTest, OpenProcess_GivesACountedHandle_OnlyForAnOpenableLiveProcess) {
    DWORD notepad = sim::addProcess(L"C:\\Windows\\notepad.exe");
    DWORD guarded = sim::addProcess(L"C:\\Windows\\guarded.exe");
    sim::setProcessOpenable(guarded, false);

    HANDLE handle = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, notepad);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(sim::openProcessHandles(), 1);

    EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, guarded), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    sim::endProcess(notepad);
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, notepad), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(sim::openProcessHandles(), 1);

    EXPECT_TRUE(CloseHandle(handle));
    EXPECT_FALSE(CloseHandle(handle));
    EXPECT_EQ(sim::openProcessHandles(), 0);
}

// Which access each kind of process grants the program, a process of the
// user's ordinary integrity, and whether the handle then names the image.
TEST_F(SimProcessesTest, AccessGranted_DependsOnWhatRunsTheProcess_AndTheImageNeedsAQueryRight) {
    enum class Kind { Ours, Elevated, Refusing };
    struct Case {
        const char* what;
        Kind kind;
        DWORD access;
        bool opens;
        bool namesImage;
    };
    const Case cases[] = {
        {"ours, full query and read", Kind::Ours, PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, true,
         true},
        {"ours, limited query", Kind::Ours, PROCESS_QUERY_LIMITED_INFORMATION, true, true},
        {"ours, memory read alone", Kind::Ours, PROCESS_VM_READ, true, false},
        {"elevated, full query and read", Kind::Elevated,
         PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, false, false},
        {"elevated, full query", Kind::Elevated, PROCESS_QUERY_INFORMATION, false, false},
        {"elevated, memory read", Kind::Elevated, PROCESS_VM_READ, false, false},
        {"elevated, limited query", Kind::Elevated, PROCESS_QUERY_LIMITED_INFORMATION, true, true},
        {"refusing, limited query", Kind::Refusing, PROCESS_QUERY_LIMITED_INFORMATION, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::ProcessSpec desc;
        desc.imagePath = L"C:\\Windows\\regedit.exe";
        desc.elevated = c.kind == Kind::Elevated;
        desc.openable = c.kind != Kind::Refusing;
        SetLastError(0);
        HANDLE process = OpenProcess(c.access, FALSE, sim::addProcess(desc));
        EXPECT_EQ(process != nullptr, c.opens);
        if (!c.opens) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
            continue;
        }
        wchar_t path[MAX_PATH];
        DWORD size = MAX_PATH;
        SetLastError(0);
        EXPECT_EQ(QueryFullProcessImageNameW(process, 0, path, &size) != FALSE, c.namesImage);
        if (!c.namesImage) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        }
        CloseHandle(process);
    }
    EXPECT_EQ(sim::openProcessHandles(), 0);
}

// A handle keeps the process's image name after the process has ended.
TEST_F(SimProcessesTest, ProcessEndingOnceOpened_StillNamesItsImageThroughTheHandle) {
    const DWORD notepad = sim::addProcess(L"C:\\Windows\\notepad.exe");
    sim::WindowSpec desc{L"Untitled - Notepad"};
    desc.processId = notepad;
    const HWND window = sim::addWindow(desc);
    sim::endProcessOnceOpened(notepad);

    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, notepad);
    ASSERT_NE(process, nullptr);
    EXPECT_FALSE(IsWindow(window)) << "its window went with it";
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, notepad), nullptr);
    wchar_t path[MAX_PATH];
    DWORD size = MAX_PATH;
    EXPECT_TRUE(QueryFullProcessImageNameW(process, 0, path, &size));
    EXPECT_EQ(std::wstring(path), L"C:\\Windows\\notepad.exe");
    CloseHandle(process);
}

TEST_F(SimProcessesTest, ImagePath_IsCopiedOnlyWhenItFitsWithItsNul) {
    struct Case {
        size_t pathUnits;
        DWORD capacity;
        bool fits;
    };
    const std::vector<Case> cases = {
        {20, MAX_PATH, true}, {259, MAX_PATH, true}, {260, MAX_PATH, false}, {300, MAX_PATH, false},
        {300, 1024, true},    {20, 20, false},       {20, 21, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pathUnits) + " units into " + std::to_string(c.capacity));
        std::wstring path = L"C:\\" + std::wstring(c.pathUnits - 7, L'a') + L".exe";
        ASSERT_EQ(path.size(), c.pathUnits);
        HANDLE process =
            OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, sim::addProcess(path));
        std::vector<wchar_t> buffer(c.capacity, L'x');
        DWORD size = c.capacity;
        SetLastError(0);
        BOOL copied = QueryFullProcessImageNameW(process, 0, buffer.data(), &size);
        EXPECT_EQ(copied, c.fits ? TRUE : FALSE);
        if (c.fits) {
            EXPECT_EQ(size, c.pathUnits);
            EXPECT_EQ(std::wstring(buffer.data()), path);
        } else {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        }
        CloseHandle(process);
    }
}

TEST_F(SimProcessesTest, UnreadablePath_Fails) {
    sim::ProcessSpec desc;
    desc.imagePath = L"C:\\Windows\\System32\\protected.exe";
    desc.pathReadable = false;
    HANDLE process =
        OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, sim::addProcess(desc));
    ASSERT_NE(process, nullptr);
    wchar_t buffer[MAX_PATH];
    DWORD size = MAX_PATH;
    EXPECT_FALSE(QueryFullProcessImageNameW(process, 0, buffer, &size));
    CloseHandle(process);
}

TEST_F(SimProcessesTest, Snapshot_ListsTheProcessesOfItsMoment_WithSystemOnesAndOurs) {
    sim::ProcessSpec desc;
    desc.imagePath = L"C:\\Windows\\System32\\notepad.exe";
    DWORD notepad = sim::addProcess(desc);
    desc.imagePath = L"C:\\Tools\\paint-fixture.exe";
    desc.exeFile = L"mspaint.exe";
    sim::addProcess(desc);

    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
    sim::endProcess(notepad);
    std::vector<std::wstring> names = snapshotNames(snapshot);
    EXPECT_TRUE(CloseHandle(snapshot));
    EXPECT_EQ(sim::openProcessHandles(), 0);

    for (const wchar_t* expected :
         {L"System", L"svchost.exe", L"VelmoraDemo.exe", L"notepad.exe", L"mspaint.exe"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << narrow(expected);
    }
}

TEST_F(SimProcessesTest, SnapshotWalk_NeedsTheEntrySize_AndEndsAfterTheLast) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    EXPECT_FALSE(Process32FirstW(snapshot, &entry));
    entry.dwSize = sizeof(entry) - 4;
    EXPECT_FALSE(Process32FirstW(snapshot, &entry));
    entry.dwSize = sizeof(entry);
    ASSERT_TRUE(Process32FirstW(snapshot, &entry));
    int count = 1;
    while (Process32NextW(snapshot, &entry)) ++count;
    EXPECT_EQ(count, static_cast<int>(snapshotNames(snapshot).size()));
    EXPECT_FALSE(Process32NextW(snapshot, &entry));
    CloseHandle(snapshot);
}

TEST_F(SimProcessesTest, FailingSnapshot_GivesTheInvalidHandle_AndNothingToClose) {
    sim::failProcessSnapshot(true);
    EXPECT_EQ(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(sim::openProcessHandles(), 0);
}

TEST_F(SimProcessesTest, OurOwnProcess_HasItsInstalledPath) {
    HANDLE process =
        OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, sim::ownProcessId());
    wchar_t buffer[MAX_PATH];
    DWORD size = MAX_PATH;
    ASSERT_TRUE(QueryFullProcessImageNameW(process, 0, buffer, &size));
    EXPECT_EQ(std::wstring(buffer), L"C:\\Program Files\\Velmora\\VelmoraDemo.exe");
    CloseHandle(process);
}

TEST_F(SimProcessesTest, EndingAProcess_ClosesItsWindows) {
    HWND window = sim::addAppWindow(L"Notes", L"C:\\Windows\\notepad.exe");
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    sim::endProcess(processId);
    EXPECT_FALSE(IsWindow(window));
}

}  // namespace
