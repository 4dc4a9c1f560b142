// Contract cases about input: low-level keyboard hooks and the keys injected
// past them, the key state afterwards, and attaching thread input.
#include "contract/contract.h"

#include <atomic>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <thread>

namespace {

constexpr DWORD injectedFlag = 0x10;  // LLKHF_INJECTED
constexpr BYTE swallowedKey = 0x86;   // F23
constexpr BYTE passedKey = 0x87;      // F24

struct Seen {
    char hook;  // 'n' newest, 'o' oldest
    DWORD virtualKey;
    bool down;
    bool injected;
};

std::mutex seenGuard;
std::vector<Seen> seen;

void record(char hook, WPARAM message, LPARAM lParam) {
    const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    if (event->vkCode != swallowedKey && event->vkCode != passedKey) return;
    bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    std::lock_guard<std::mutex> guard(seenGuard);
    seen.push_back({hook, event->vkCode, down, (event->flags & injectedFlag) != 0});
}

LRESULT CALLBACK oldestHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) record('o', wParam, lParam);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Swallows the one key, passes every other on.
LRESULT CALLBACK newestHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        record('n', wParam, lParam);
        if (reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam)->vkCode == swallowedKey) return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

size_t seenCount() {
    std::lock_guard<std::mutex> guard(seenGuard);
    return seen.size();
}

std::string seenText() {
    std::lock_guard<std::mutex> guard(seenGuard);
    std::string text;
    for (const Seen& s : seen) {
        text += s.hook;
        text += s.virtualKey == swallowedKey ? "S" : "P";
        text += s.down ? "d" : "u";
        text += s.injected ? "i " : " ";
    }
    return text.empty() ? "-" : text;
}

bool keyDown(BYTE key) {
    return (static_cast<unsigned short>(GetAsyncKeyState(key)) & 0x8000) != 0;
}

// Injects one key event and waits until the hooks have seen it.
void inject(BYTE key, bool down) {
    size_t before = seenCount();
    keybd_event(key, 0, down ? 0 : KEYEVENTF_KEYUP, 0);
    world::waitUntil([&] { return seenCount() > before; });
}

// The hooks live on a thread of their own that waits for messages, as the
// product's hook thread does.
struct HookThread {
    std::atomic<DWORD> threadId{0};
    std::atomic<bool> ready{false};
    bool unhooked = false;  // both unhooked by the thread before it ends
    HHOOK oldest = nullptr;
    HHOOK newest = nullptr;
    std::thread thread;
};

void runHookThread(HookThread& hooks) {
    HINSTANCE module = GetModuleHandleW(nullptr);
    hooks.oldest = SetWindowsHookExW(WH_KEYBOARD_LL, oldestHook, module, 0);
    hooks.newest = SetWindowsHookExW(WH_KEYBOARD_LL, newestHook, module, 0);
    MSG message{};
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists before we say so
    hooks.threadId = GetCurrentThreadId();
    hooks.ready = true;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    hooks.unhooked = UnhookWindowsHookEx(hooks.newest) && UnhookWindowsHookEx(hooks.oldest);
}

std::string hookSeesAndSwallows() {
    {
        std::lock_guard<std::mutex> guard(seenGuard);
        seen.clear();
    }
    HookThread hooks;
    hooks.thread = std::thread(runHookThread, std::ref(hooks));
    world::waitUntil([&] { return hooks.ready.load(); });
    std::string out;
    note(out, "installed", hooks.oldest != nullptr && hooks.newest != nullptr);
    inject(swallowedKey, true);
    note(out, "swallowedDown.state", keyDown(swallowedKey));
    inject(swallowedKey, false);
    inject(passedKey, true);
    world::waitUntil([&] { return keyDown(passedKey); });
    note(out, "passedDown.state", keyDown(passedKey));
    inject(passedKey, false);
    world::waitUntil([&] { return !keyDown(passedKey); });
    note(out, "passedUp.state", keyDown(passedKey));
    note(out, "seen", seenText());
    PostThreadMessageW(hooks.threadId, WM_QUIT, 0, 0);
    hooks.thread.join();
    note(out, "unhook", hooks.unhooked);
    SetLastError(0);
    note(out, "unhookAgain", UnhookWindowsHookEx(hooks.newest));
    note(out, "unhookAgain.err", GetLastError());
    return out;
}

// What a hook is given for the Alt key: its code and flags, down and up.
struct AltEvent {
    DWORD virtualKey;
    DWORD flags;
};
std::vector<AltEvent> altEvents;

LRESULT CALLBACK altHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        const DWORD key = event->vkCode;
        if (key == VK_MENU || key == VK_LMENU || key == VK_RMENU) {
            std::lock_guard<std::mutex> guard(seenGuard);
            altEvents.push_back({key, event->flags});
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

size_t altEventCount() {
    std::lock_guard<std::mutex> guard(seenGuard);
    return altEvents.size();
}

// A hook thread of the case's own: installs the hook, pumps until WM_QUIT,
// then takes the hook away.
void runKeyHookThread(HookThread& hooks, HOOKPROC procedure) {
    hooks.newest = SetWindowsHookExW(WH_KEYBOARD_LL, procedure, GetModuleHandleW(nullptr), 0);
    MSG message{};
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    hooks.threadId = GetCurrentThreadId();
    hooks.ready = true;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    hooks.unhooked = UnhookWindowsHookEx(hooks.newest);
}

void noteAltState(std::string& out, const std::string& when) {
    note(out, when + ".0x12", keyDown(VK_MENU));
    note(out, when + ".0xA4", keyDown(VK_LMENU));
    note(out, when + ".0xA5", keyDown(VK_RMENU));
}

void noteAltEvent(std::string& out, const std::string& which, size_t index) {
    std::lock_guard<std::mutex> guard(seenGuard);
    if (index >= altEvents.size()) {
        note(out, which, "none");
        return;
    }
    char text[32];
    std::snprintf(text, sizeof text, "0x%02lX/0x%02lX",
                  static_cast<unsigned long>(altEvents[index].virtualKey),
                  static_cast<unsigned long>(altEvents[index].flags));
    note(out, which, text);
}

// The generic Alt injected, with a key between its down and up so that the
// window in front does not go into its menu: what the hook is given (code
// and flags) and the key state of Alt and of the left and right Alt keys
// while it is down and after.
std::string injectedGenericAlt() {
    {
        std::lock_guard<std::mutex> guard(seenGuard);
        altEvents.clear();
    }
    HookThread hooks;
    hooks.thread = std::thread(runKeyHookThread, std::ref(hooks), altHook);
    world::waitUntil([&] { return hooks.ready.load(); });
    std::string out;
    keybd_event(VK_MENU, 0, 0, 0);
    world::waitUntil([] { return altEventCount() >= 1 && keyDown(VK_MENU); });
    noteAltState(out, "held");
    keybd_event(passedKey, 0, 0, 0);
    keybd_event(passedKey, 0, KEYEVENTF_KEYUP, 0);
    keybd_event(VK_MENU, 0, KEYEVENTF_KEYUP, 0);
    world::waitUntil([] { return altEventCount() >= 2 && !keyDown(VK_MENU); });
    noteAltState(out, "after");
    noteAltEvent(out, "down", 0);
    noteAltEvent(out, "up", 1);
    note(out, "events", static_cast<long long>(altEventCount()));
    PostThreadMessageW(hooks.threadId, WM_QUIT, 0, 0);
    hooks.thread.join();
    return out;
}

// What a hook is given for an Alt key sent with a scan code: the code, the
// scan code and the flags, as "vk/scan/flags".
std::vector<std::string> scanEvents;

LRESULT CALLBACK scanHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        const DWORD key = event->vkCode;
        if (key == VK_MENU || key == VK_LMENU || key == VK_RMENU) {
            char text[40];
            std::snprintf(text, sizeof text, "0x%02lX/0x%02lX/0x%02lX",
                          static_cast<unsigned long>(key),
                          static_cast<unsigned long>(event->scanCode),
                          static_cast<unsigned long>(event->flags));
            std::lock_guard<std::mutex> guard(seenGuard);
            scanEvents.push_back(text);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

size_t scanEventCount() {
    std::lock_guard<std::mutex> guard(seenGuard);
    return scanEvents.size();
}

// One Alt press sent as given, with a key between so that no window goes
// into its menu; waits until the hook has seen both its events.
void sendAltPress(BYTE key, BYTE scanCode, DWORD extended) {
    const size_t before = scanEventCount();
    keybd_event(key, scanCode, extended, 0);
    keybd_event(passedKey, 0, 0, 0);
    keybd_event(passedKey, 0, KEYEVENTF_KEYUP, 0);
    keybd_event(key, scanCode, extended | KEYEVENTF_KEYUP, 0);
    world::waitUntil([&] { return scanEventCount() >= before + 2 && !keyDown(key); });
}

// The program sends an Alt key-up on as the keyboard sent it: the left Alt
// with its scan code, the right Alt with the same code marked extended. And
// a right Alt sent with neither, as the key-up was sent before.
std::string altSentWithItsScanCode() {
    {
        std::lock_guard<std::mutex> guard(seenGuard);
        scanEvents.clear();
    }
    HookThread hooks;
    hooks.thread = std::thread(runKeyHookThread, std::ref(hooks), scanHook);
    world::waitUntil([&] { return hooks.ready.load(); });
    sendAltPress(VK_LMENU, 0x38, 0);
    sendAltPress(VK_RMENU, 0x38, KEYEVENTF_EXTENDEDKEY);
    sendAltPress(VK_RMENU, 0, 0);
    PostThreadMessageW(hooks.threadId, WM_QUIT, 0, 0);
    hooks.thread.join();
    std::string out;
    std::lock_guard<std::mutex> guard(seenGuard);
    const char* names[] = {"left.down", "left.up",   "right.down",
                           "right.up",  "bare.down", "bare.up"};
    for (size_t i = 0; i < std::size(names); ++i) {
        note(out, names[i], i < scanEvents.size() ? scanEvents[i] : "none");
    }
    note(out, "events", static_cast<long long>(scanEvents.size()));
    return out;
}

// The keyboard's settings as the hook thread reads them: the repeat delay a
// step from 0 to 3, FilterKeys for a record of the right size only.
std::string keyboardSettings() {
    std::string out;
    int delay = -1;
    note(out, "delay", SystemParametersInfoW(SPI_GETKEYBOARDDELAY, 0, &delay, 0));
    note(out, "delay.inRange", delay >= 0 && delay <= 3);
    FILTERKEYS filterKeys{};
    filterKeys.cbSize = sizeof filterKeys;
    filterKeys.iDelayMSec = 0xFFFFFFFF;
    note(out, "filterKeys",
         SystemParametersInfoW(SPI_GETFILTERKEYS, sizeof filterKeys, &filterKeys, 0));
    note(out, "filterKeys.cbSize", filterKeys.cbSize == sizeof filterKeys);
    note(out, "filterKeys.delayFilled", filterKeys.iDelayMSec != 0xFFFFFFFF);
    note(out, "filterKeys.atMost20s",
         filterKeys.iDelayMSec <= 20000 && filterKeys.iRepeatMSec <= 20000);
    FILTERKEYS wrongSize{};
    wrongSize.cbSize = sizeof wrongSize - 4;
    SetLastError(0);
    note(out, "wrongSize",
         SystemParametersInfoW(SPI_GETFILTERKEYS, sizeof wrongSize, &wrongSize, 0));
    return out;
}

// A thread of its own, as the hook thread raises only its own priority.
std::string threadPriorityOfItsOwn() {
    std::string out;
    std::thread([&out] {
        const HANDLE self = GetCurrentThread();
        note(out, "start", GetThreadPriority(self));
        note(out, "highest", SetThreadPriority(self, THREAD_PRIORITY_HIGHEST));
        note(out, "read", GetThreadPriority(self));
        SetLastError(0);
        note(out, "outOfRange", SetThreadPriority(self, 7));
        note(out, "outOfRange.err", GetLastError());
        note(out, "stillHighest", GetThreadPriority(self));
        note(out, "normal", SetThreadPriority(self, THREAD_PRIORITY_NORMAL));
        note(out, "readAgain", GetThreadPriority(self));
    }).join();
    return out;
}

std::string hookRefusals() {
    std::string out;
    SetLastError(0);
    HHOOK threadHook = SetWindowsHookExW(WH_KEYBOARD_LL, oldestHook, GetModuleHandleW(nullptr),
                                         GetCurrentThreadId());
    note(out, "threadHook", threadHook != nullptr);
    note(out, "threadHook.err", GetLastError());
    if (threadHook) UnhookWindowsHookEx(threadHook);
    SetLastError(0);
    HHOOK noProcedure = SetWindowsHookExW(WH_KEYBOARD_LL, nullptr, GetModuleHandleW(nullptr), 0);
    note(out, "noProcedure", noProcedure != nullptr);
    note(out, "noProcedure.err", GetLastError());
    return out;
}

std::string attachingThreadInput() {
    world::Program program = world::openProgram({world::WindowSpec{L"Contract attach"}});
    MSG message{};
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // our thread has a queue
    DWORD theirs = GetWindowThreadProcessId(program.windows[0], nullptr);
    DWORD ours = GetCurrentThreadId();
    std::string out;
    note(out, "attach", AttachThreadInput(ours, theirs, TRUE));
    note(out, "detach", AttachThreadInput(ours, theirs, FALSE));
    note(out, "detachAgain", AttachThreadInput(ours, theirs, FALSE));
    note(out, "self", AttachThreadInput(ours, ours, TRUE));
    return out;
}

}  // namespace

void addInputCases(std::vector<ContractCase>& cases) {
    cases.push_back(
        {"low-level hooks see injected keys newest first; a swallowed key reaches neither the "
         "older hook nor the key state, a passed one reaches both",
         hookSeesAndSwallows,
         "installed=1 swallowedDown.state=0 passedDown.state=1 passedUp.state=0 seen=nSdi nSui "
         "nPdi oPdi nPui oPui  unhook=1 unhookAgain=0 unhookAgain.err=1404",
         ""});
    cases.push_back(
        {"an injected generic Alt reaches the hook as 0x12, injected, with the Alt flag while "
         "down and the up flag after; the left Alt's key state goes with it",
         injectedGenericAlt,
         "held.0x12=1 held.0xA4=1 held.0xA5=0 after.0x12=0 after.0xA4=0 after.0xA5=0 "
         "down=0x12/0x30 up=0x12/0x90 events=2",
         "held.0x12=1 held.0xA4=1 held.0xA5=0 after.0x12=0 after.0xA4=0 after.0xA5=0 "
         "down=0x12/0x10 up=0x12/0x90 events=2"});
    cases.push_back(
        {"an Alt key sent with a scan code reaches the hook with it, the right Alt marked "
         "extended only when the sender says so",
         altSentWithItsScanCode,
         "left.down=0xA4/0x38/0x30 left.up=0xA4/0x38/0x90 right.down=0xA5/0x38/0x31 "
         "right.up=0xA5/0x38/0x91 bare.down=0xA5/0x00/0x30 bare.up=0xA5/0x00/0x90 events=6",
         "left.down=0xA4/0x38/0x10 left.up=0xA4/0x38/0x90 right.down=0xA5/0x38/0x11 "
         "right.up=0xA5/0x38/0x91 bare.down=0xA5/0x00/0x10 bare.up=0xA5/0x00/0x90 events=6"});
    cases.push_back({"the keyboard's repeat delay and FilterKeys read as settings",
                     keyboardSettings,
                     "delay=1 delay.inRange=1 filterKeys=1 filterKeys.cbSize=1 "
                     "filterKeys.delayFilled=1 filterKeys.atMost20s=1 wrongSize=0",
                     ""});
    cases.push_back(
        {"a thread raises its own priority to the highest of its class and back; a "
         "level out of range is refused",
         threadPriorityOfItsOwn,
         "start=0 highest=1 read=2 outOfRange=0 outOfRange.err=87 stillHighest=2 "
         "normal=1 readAgain=0",
         ""});
    cases.push_back({"a low-level hook is global only and needs a procedure", hookRefusals,
                     "threadHook=0 threadHook.err=1429 noProcedure=0 noProcedure.err=1427",
                     "threadHook=0 threadHook.err=87 noProcedure=0 noProcedure.err=1427"});
    cases.push_back({"our thread's input attaches to another program's thread and detaches once",
                     attachingThreadInput, "attach=1 detach=1 detachAgain=0 self=0", ""});
}
