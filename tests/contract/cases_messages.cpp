// Contract cases about messages and windows of our own: posting, peeking
// with filters, dispatching, WM_QUIT, registered messages and broadcasts,
// classes and the refusals of window creation and destruction.
#include "contract/contract.h"

#include <mutex>
#include <thread>

namespace {

std::mutex receivedGuard;
std::vector<UINT> received;  // WM_USER-based messages our recording window got
UINT broadcastMessage = 0;   // the registered message of the broadcast case
std::vector<HWND> broadcastReached;

LRESULT CALLBACK recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != 0 && message == broadcastMessage) {
        std::lock_guard<std::mutex> guard(receivedGuard);
        broadcastReached.push_back(window);
        return 0;
    }
    if (message >= WM_USER && message < WM_USER + 100) {
        std::lock_guard<std::mutex> guard(receivedGuard);
        received.push_back(message - WM_USER);
        return 7;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

const wchar_t kRecordingClass[] = L"ContractRecordingWindow";

// A hidden window of the recording class: top-level without a parent, a
// child with WS_CHILD, message-only under HWND_MESSAGE.
HWND openRecordingWindow(DWORD style = WS_OVERLAPPEDWINDOW, HWND parent = nullptr) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = recordingProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kRecordingClass;
    RegisterClassExW(&windowClass);
    return CreateWindowExW(0, kRecordingClass, L"Contract recording", style, 0, 0, 100, 100, parent,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

std::string postedMessagesInOrder() {
    HWND window = openRecordingWindow();
    {
        std::lock_guard<std::mutex> guard(receivedGuard);
        received.clear();
    }
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    std::string out;
    note(out, "post1", PostMessageW(window, WM_USER + 1, 11, 12));
    note(out, "post2", PostMessageW(window, WM_USER + 2, 21, 22));
    note(out, "thread3", PostThreadMessageW(GetCurrentThreadId(), WM_USER + 3, 31, 32));
    BOOL peeked = PeekMessageW(&message, nullptr, WM_USER + 2, WM_USER + 2, PM_NOREMOVE);
    note(out, "filtered", peeked ? static_cast<long long>(message.message - WM_USER) : -1);
    std::string order;
    while (PeekMessageW(&message, nullptr, WM_USER, WM_USER + 99, PM_REMOVE)) {
        order += std::to_string(message.message - WM_USER);
        order += message.hwnd == window ? "w" : message.hwnd ? "?" : "t";
        order += std::to_string(message.wParam) + "/" + std::to_string(message.lParam) + " ";
        note(out, "translate", TranslateMessage(&message));
        DispatchMessageW(&message);
    }
    note(out, "order", order);
    std::string dispatched;
    {
        std::lock_guard<std::mutex> guard(receivedGuard);
        for (UINT got : received) dispatched += std::to_string(got);
    }
    note(out, "dispatched", dispatched.empty() ? "-" : dispatched);
    note(out, "empty", PeekMessageW(&message, nullptr, WM_USER, WM_USER + 99, PM_REMOVE));
    DestroyWindow(window);
    return out;
}

std::string quitComesLast() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    PostThreadMessageW(GetCurrentThreadId(), WM_USER + 4, 0, 0);
    PostQuitMessage(9);
    PostThreadMessageW(GetCurrentThreadId(), WM_USER + 5, 0, 0);
    std::string order;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            order += "quit" + std::to_string(message.wParam) + " ";
            break;
        }
        if (message.message >= WM_USER) order += std::to_string(message.message - WM_USER) + " ";
    }
    std::string out;
    note(out, "order", order);
    PostQuitMessage(3);
    BOOL got = GetMessageW(&message, nullptr, 0, 0);
    note(out, "get", got);
    note(out, "get.message", message.message == WM_QUIT ? "quit" : "other");
    note(out, "get.code", static_cast<long long>(message.wParam));
    return out;
}

std::string postingThatFails() {
    HWND window = openRecordingWindow();
    DestroyWindow(window);
    std::string out;
    SetLastError(0);
    note(out, "goneWindow", PostMessageW(window, WM_USER + 1, 0, 0));
    note(out, "goneWindow.err", GetLastError());
    DWORD endedThread = 0;
    std::thread brief([&] { endedThread = GetCurrentThreadId(); });
    brief.join();
    SetLastError(0);
    note(out, "endedThread", PostThreadMessageW(endedThread, WM_USER + 1, 0, 0));
    note(out, "endedThread.err", GetLastError());
    return out;
}

std::string classesAndWindowsRefused() {
    std::string out;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = recordingProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"ContractRegisteredTwice";
    note(out, "first", RegisterClassExW(&windowClass) != 0);
    SetLastError(0);
    note(out, "again", RegisterClassExW(&windowClass));
    note(out, "again.err", GetLastError());
    windowClass.cbSize = 8;
    windowClass.lpszClassName = L"ContractBadSize";
    SetLastError(0);
    note(out, "badSize", RegisterClassExW(&windowClass));
    note(out, "badSize.err", GetLastError());
    HWND unknown = CreateWindowExW(0, L"ContractNoSuchClass", L"x", WS_OVERLAPPEDWINDOW, 0, 0, 10,
                                   10, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    note(out, "unknownClass", unknown != nullptr);
    world::Program program = world::openProgram({world::WindowSpec{L"Contract not ours"}});
    SetLastError(0);
    note(out, "destroyTheirs", DestroyWindow(program.windows[0]));
    note(out, "destroyTheirs.err", GetLastError());
    note(out, "theirsStays", IsWindow(program.windows[0]));
    HWND own = openOwnWindow(L"Contract destroyed", WS_OVERLAPPEDWINDOW, 0, nullptr);
    note(out, "destroyOwn", DestroyWindow(own));
    note(out, "ownGone", IsWindow(own));
    return out;
}

// A registered message is one number per name whatever its letter case, from
// the range Windows keeps for them; a broadcast of it is posted to every
// top-level window, hidden ones too, and to no child or message-only window.
std::string broadcastReachesTopLevelWindowsOnly() {
    std::string out;
    const UINT message = RegisterWindowMessageW(L"VelmoraContractAnnouncement");
    note(out, "range", message >= 0xC000 && message <= 0xFFFF);
    note(out, "sameName", RegisterWindowMessageW(L"velmoracontractannouncement") == message);
    note(out, "otherName", RegisterWindowMessageW(L"VelmoraContractOther") != message);
    HWND topLevel = openRecordingWindow();
    HWND child = openRecordingWindow(WS_CHILD, topLevel);
    HWND messageOnly = openRecordingWindow(0, HWND_MESSAGE);
    MSG pending{};
    while (PeekMessageW(&pending, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&pending);
    {
        std::lock_guard<std::mutex> guard(receivedGuard);
        broadcastMessage = message;
        broadcastReached.clear();
    }
    note(out, "posted", PostMessageW(HWND_BROADCAST, message, 0, 0));
    world::waitUntil([&] {
        MSG got{};
        while (PeekMessageW(&got, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&got);
        std::lock_guard<std::mutex> guard(receivedGuard);
        return !broadcastReached.empty();
    });
    std::lock_guard<std::mutex> guard(receivedGuard);
    auto reached = [&](HWND window) {
        long long times = 0;
        for (HWND got : broadcastReached) times += got == window;
        return times;
    };
    note(out, "topLevel", reached(topLevel));
    note(out, "child", reached(child));
    note(out, "messageOnly", reached(messageOnly));
    broadcastMessage = 0;
    DestroyWindow(messageOnly);
    DestroyWindow(topLevel);
    return out;
}

// A window of ours asks for the session's lock and unlock notices, twice,
// and gives each registration back before it is destroyed.
std::string sessionNoticesRegistered() {
    std::string out;
    HWND window = openRecordingWindow();
    note(out, "register", WTSRegisterSessionNotification(window, NOTIFY_FOR_THIS_SESSION));
    note(out, "registerAgain", WTSRegisterSessionNotification(window, NOTIFY_FOR_THIS_SESSION));
    note(out, "unregister", WTSUnRegisterSessionNotification(window));
    note(out, "unregisterAgain", WTSUnRegisterSessionNotification(window));
    DestroyWindow(window);
    return out;
}

}  // namespace

void addMessageCases(std::vector<ContractCase>& cases) {
    cases.push_back(
        {"posted messages are peeked in the order posted, the filter picks by number, and "
         "dispatching reaches the window's procedure",
         postedMessagesInOrder,
         "post1=1 post2=1 thread3=1 filtered=2 translate=0 translate=0 translate=0 "
         "order=1w11/12 2w21/22 3t31/32  dispatched=12 empty=0",
         ""});
    cases.push_back(
        {"WM_QUIT from PostQuitMessage comes after every posted message and ends "
         "GetMessageW with the exit code",
         quitComesLast, "order=4 5 quit9  get=0 get.message=quit get.code=3", ""});
    cases.push_back(
        {"a registered message is one number per name in any case, and its broadcast reaches "
         "hidden top-level windows but no child or message-only window",
         broadcastReachesTopLevelWindowsOnly,
         "range=1 sameName=1 otherName=1 posted=1 topLevel=1 child=0 messageOnly=0", ""});
    cases.push_back({"posting to a window that has gone or to a thread that has ended fails",
                     postingThatFails,
                     "goneWindow=0 goneWindow.err=1400 endedThread=0 endedThread.err=1444",
                     "goneWindow=0 goneWindow.err=1400 endedThread=0 endedThread.err=87"});
    cases.push_back(
        {"a class registers once, an unknown class makes no window, and another program's window "
         "cannot be destroyed by us while ours can",
         classesAndWindowsRefused,
         "first=1 again=0 again.err=1410 badSize=0 badSize.err=87 unknownClass=0 "
         "destroyTheirs=0 destroyTheirs.err=5 theirsStays=1 destroyOwn=1 "
         "ownGone=0",
         ""});
    cases.push_back(
        {"a window of ours registers for the session's notices and gives each "
         "registration back",
         sessionNoticesRegistered, "register=1 registerAgain=1 unregister=1 unregisterAgain=1",
         "register=1 registerAgain=1 unregister=0 unregisterAgain=0"});
}
