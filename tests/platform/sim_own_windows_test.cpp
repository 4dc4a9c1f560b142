// Windows the product makes for itself, and their message queues.
#include "platform/win32.h"
#include "support/desktop_test.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    BOOL aliveDuring;  // IsWindow while the procedure ran
};
std::vector<Received> received;

LRESULT CALLBACK recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    // Calls back into the stand-in: it must not be holding its lock.
    received.push_back({window, message, wParam, IsWindow(window)});
    return 0;
}

LRESULT CALLBACK refusingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    recordingProc(window, message, wParam, lParam);
    return message == WM_CREATE ? -1 : 0;
}

ATOM registerClass(const wchar_t* name, WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = name;
    return RegisterClassExW(&windowClass);
}

class SimOwnWindowsTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        received.clear();
        ASSERT_NE(registerClass(L"VelmoraTray", recordingProc), 0);
    }
};

TEST_F(SimOwnWindowsTest, RegisteringAClassTwice_Fails) {
    EXPECT_EQ(registerClass(L"VelmoraTray", recordingProc), 0);
    EXPECT_EQ(registerClass(L"Nameless", nullptr), 0);
}

TEST_F(SimOwnWindowsTest, CreateWindow_SendsWmCreateAtOnce_AndBelongsToTheCallingThread) {
    HWND window = CreateWindowExW(0, L"VelmoraTray", L"Tray", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, static_cast<UINT>(WM_CREATE));
    EXPECT_TRUE(received[0].aliveDuring);
    DWORD processId = 0;
    EXPECT_EQ(GetWindowThreadProcessId(window, &processId), GetCurrentThreadId());
    EXPECT_EQ(processId, sim::ownProcessId());
    EXPECT_EQ(sim::findOwnWindow(L"VelmoraTray"), window);
    EXPECT_TRUE(sim::isMessageOnly(window));
}

// FindWindowEx with no parent searches message-only windows after the
// top-level ones, and FindWindowW does the same.
TEST_F(SimOwnWindowsTest, MessageOnlyWindow_IsNeverEnumerated_ButFindWindowFindsIt) {
    HWND window = CreateWindowExW(0, L"VelmoraTray", L"Tray", WS_VISIBLE, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(sim::zOrder().empty());
    EXPECT_EQ(FindWindowW(L"VelmoraTray", L"Tray"), window);
    EXPECT_FALSE(SetForegroundWindow(window));
    EXPECT_EQ(GetForegroundWindow(), nullptr);
}

TEST_F(SimOwnWindowsTest, TopLevelWindowOfOurs_GoesOnTopOfTheZOrder) {
    HWND other = sim::addAppWindow(L"Notes", L"C:\\Windows\\notepad.exe");
    HWND ours = CreateWindowExW(0, L"VelmoraTray", L"Ours", WS_VISIBLE, 0, 0, 0, 0, nullptr,
                                nullptr, nullptr, nullptr);
    EXPECT_EQ(sim::zOrder(), (std::vector<HWND>{ours, other}));
    EXPECT_EQ(GetForegroundWindow(), nullptr);
}

TEST_F(SimOwnWindowsTest, CreateWindow_FailsForAnUnregisteredClass) {
    SetLastError(0);
    EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                              nullptr),
              nullptr);
    EXPECT_NE(GetLastError(), 0u);
    EXPECT_TRUE(received.empty());
}

TEST_F(SimOwnWindowsTest, ProcedureRefusingCreation_LeavesNoWindow) {
    ASSERT_NE(registerClass(L"Refusing", refusingProc), 0);
    EXPECT_EQ(CreateWindowExW(0, L"Refusing", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                              nullptr),
              nullptr);
    EXPECT_EQ(sim::findOwnWindow(L"Refusing"), nullptr);
}

TEST_F(SimOwnWindowsTest, DestroyWindow_SendsWmDestroyWhileTheWindowLives_ThenRemovesIt) {
    HWND window = CreateWindowExW(0, L"VelmoraTray", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  nullptr, nullptr);
    ASSERT_TRUE(DestroyWindow(window));
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].message, static_cast<UINT>(WM_DESTROY));
    EXPECT_TRUE(received[1].aliveDuring);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_EQ(sim::findOwnWindow(L"VelmoraTray"), nullptr);
}

TEST_F(SimOwnWindowsTest, DestroyWindow_OfAnotherThreadsWindow_Fails) {
    HWND window = CreateWindowExW(0, L"VelmoraTray", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  nullptr, nullptr);
    BOOL destroyed = TRUE;
    std::thread other([&] { destroyed = DestroyWindow(window); });
    other.join();
    EXPECT_FALSE(destroyed);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_FALSE(DestroyWindow(sim::addAppWindow(L"Notes", L"C:\\Windows\\notepad.exe")));
}

TEST_F(SimOwnWindowsTest, PostedMessages_WaitInTheOwnersQueue_UntilDispatched) {
    HWND window = CreateWindowExW(0, L"VelmoraTray", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  nullptr, nullptr);
    received.clear();
    ASSERT_TRUE(PostMessageW(window, WM_USER + 1, 7, 0));
    ASSERT_TRUE(PostMessageW(window, WM_COMMAND, 2, 0));
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(sim::queuedMessages(), 2);

    MSG message{};
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_USER + 1));
    EXPECT_EQ(sim::queuedMessages(), 2);
    EXPECT_EQ(sim::pumpThreadMessages(), 2);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, static_cast<UINT>(WM_USER + 1));
    EXPECT_EQ(received[0].wParam, 7u);
    EXPECT_EQ(received[1].message, static_cast<UINT>(WM_COMMAND));
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(SimOwnWindowsTest, PostingToADeadWindow_Fails) {
    HWND window = CreateWindowExW(0, L"VelmoraTray", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  nullptr, nullptr);
    DestroyWindow(window);
    EXPECT_FALSE(PostMessageW(window, WM_USER, 0, 0));
    EXPECT_EQ(sim::queuedMessages(), 0);
}

// DestroyWindow "flushes the thread message queue" of what was posted to the
// window; messages for the thread or its other windows stay.
TEST_F(SimOwnWindowsTest, DestroyingAWindow_DiscardsWhatWasPostedToIt_AndOnlyThat) {
    HWND doomed = CreateWindowExW(0, L"VelmoraTray", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  nullptr, nullptr);
    HWND staying = CreateWindowExW(0, L"VelmoraTray", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   nullptr, nullptr);
    PostMessageW(doomed, WM_NULL, 0, 0);
    PostMessageW(staying, WM_USER, 1, 0);
    PostMessageW(nullptr, WM_USER, 2, 0);
    received.clear();

    DestroyWindow(doomed);

    EXPECT_EQ(sim::queuedMessages(), 2);
    EXPECT_EQ(sim::pumpThreadMessages(), 2);
    ASSERT_EQ(received.size(), 2u);  // WM_DESTROY of the doomed window, then the staying one's
    EXPECT_EQ(received[1].window, staying);
}

// PostQuitMessage's WM_QUIT waits until no posted message is left, as on
// Windows; a WM_QUIT posted as a message keeps its place.
TEST_F(SimOwnWindowsTest, PumpTakesThePostedMessages_AndLeavesWmQuitForTheOuterLoop) {
    PostMessageW(nullptr, WM_USER, 0, 0);
    PostQuitMessage(3);
    PostMessageW(nullptr, WM_USER, 0, 0);
    EXPECT_EQ(sim::pumpThreadMessages(), 2);
    MSG message{};
    EXPECT_FALSE(GetMessageW(&message, nullptr, 0, 0));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 3u);
}

TEST_F(SimOwnWindowsTest, PumpStopsAtAPostedWmQuit_AndLeavesItForTheOuterLoop) {
    PostMessageW(nullptr, WM_USER, 0, 0);
    PostThreadMessageW(GetCurrentThreadId(), WM_QUIT, 4, 0);
    PostMessageW(nullptr, WM_USER, 0, 0);
    EXPECT_EQ(sim::pumpThreadMessages(), 1);
    MSG message{};
    EXPECT_FALSE(GetMessageW(&message, nullptr, 0, 0));
    EXPECT_EQ(message.wParam, 4u);
}

}  // namespace

namespace {

HWND makeWindow(DWORD style, HWND parent) {
    return CreateWindowExW(0, L"VelmoraTray", L"", style, 0, 0, 0, 0, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

std::vector<HWND> windowsThatGot(UINT message) {
    std::vector<HWND> got;
    for (const Received& one : received) {
        if (one.message == message) got.push_back(one.window);
    }
    return got;
}

}  // namespace

TEST_F(SimOwnWindowsTest, Broadcast_ReachesHiddenTopLevelWindows_NeverMessageOnlyOrChildWindows) {
    const HWND hidden = makeWindow(WS_POPUP, nullptr);
    const HWND messageOnly = makeWindow(0, HWND_MESSAGE);
    const HWND child = makeWindow(WS_CHILD, hidden);
    ASSERT_TRUE(hidden && messageOnly && child);
    const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");

    EXPECT_TRUE(PostMessageW(HWND_BROADCAST, taskbarCreated, 0, 0));
    EXPECT_TRUE(windowsThatGot(taskbarCreated).empty()) << "posted, not sent";
    sim::pumpThreadMessages();

    EXPECT_EQ(windowsThatGot(taskbarCreated), std::vector<HWND>{hidden});
}

TEST_F(SimOwnWindowsTest, RegisteredMessages_OneNumberPerNameWhateverItsCase_AndNoneForNoName) {
    const UINT first = RegisterWindowMessageW(L"TaskbarCreated");
    EXPECT_GE(first, 0xC000u);
    EXPECT_EQ(RegisterWindowMessageW(L"taskbarcreated"), first);
    EXPECT_NE(RegisterWindowMessageW(L"TaskbarCreated2"), first);
    EXPECT_EQ(RegisterWindowMessageW(L""), 0u);
    sim::reset();
    EXPECT_EQ(RegisterWindowMessageW(L"TaskbarCreated"), first) << "it lasts the session";
}

TEST_F(SimOwnWindowsTest, ShellRestart_ForgetsEveryIcon_AndAnnouncesItself) {
    const HWND tray = makeWindow(0, HWND_MESSAGE);
    const HWND hidden = makeWindow(WS_POPUP, nullptr);
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = tray;
    icon.uID = 1;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &icon));

    sim::stopShell();
    EXPECT_TRUE(sim::trayIcons().empty());
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &icon)) << "no notification area while it is down";
    sim::restartShell();
    EXPECT_TRUE(sim::trayIcons().empty());
    EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &icon)) << "it holds no icon of ours";
    sim::pumpThreadMessages();

    EXPECT_EQ(windowsThatGot(RegisterWindowMessageW(L"TaskbarCreated")), std::vector<HWND>{hidden});
    EXPECT_TRUE(Shell_NotifyIconW(NIM_ADD, &icon));
    EXPECT_EQ(sim::trayIcons().size(), 1u);
}
