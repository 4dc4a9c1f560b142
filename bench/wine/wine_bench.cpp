// velmora_wine_bench.exe: the measurements that scripts/bench makes under
// Wine, over the product's own catalogue code and the calls of its switch
// loop. One command a run; one line per figure on standard output,
// "<figure> key=value ...".
//
// Usage: velmora_wine_bench.exe COMMAND ARGS...
//   bench-refresh [REPS]   one buildWindowList and one executableName, timed
//   bench-calls            each query of the switchable-window test, per window
//   bench-idle-calls       the CPU time of the calls of one idle switch-loop cycle
//   idle-cycles COUNT [pause-only]  COUNT idle switch-loop cycles, or pauses
//                          alone, for a CPU measurement from outside
//   bench-switch [COUNT] [PAUSE]  Alt+Tab, then the time until the foreground
//                          window is another one
//   hook-latency PRIORITY [COUNT] [BUSY]  a key injected, then the time until
//                          a low-level hook on a thread of the given priority
//                          (normal, above, highest) is called, while BUSY
//                          threads of normal priority keep the processors busy
#include "windows/executable_name.h"
#include "windows/switchable_window.h"
#include "windows/window_entry.h"
#include "windows/window_list.h"

#include <windows.h>

#include "../../tests/e2e/common/desktop.h"
#include "../../tests/e2e/common/text.h"
#include "../../tests/e2e/common/utf8.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Args = std::vector<std::wstring>;

int intArg(const std::wstring& text) {
    return static_cast<int>(std::wcstol(text.c_str(), nullptr, 0));
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t index = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

bool needArgs(const Args& args, size_t count, const char* usage) {
    if (args.size() >= count) return true;
    say(std::string("error usage: ") + usage);
    return false;
}

std::string millis(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// One refresh of the catalogue and the executable-name query, timed.
bool cmdBenchRefresh(const Args& args) {
    int reps = args.size() > 1 ? intArg(args[1]) : 20;
    DesktopManagerLink manager;
    manager.manager = createDesktopManager(GetForegroundWindow());
    std::vector<HWND> handles;
    std::vector<WindowEntry> entries;
    std::vector<double> builds;
    for (int i = 0; i < reps; ++i) {
        double start = nowMs();
        buildWindowList(handles, entries, manager);
        builds.push_back(nowMs() - start);
    }
    std::vector<double> names;
    for (int i = 0; i < reps; ++i)
        for (const WindowEntry& entry : entries) {
            double start = nowMs();
            std::string name = executableName(entry.handle);
            names.push_back(nowMs() - start);
        }
    say("bench-refresh top-level=" + std::to_string(topLevelWindows().size()) +
        " listed=" + std::to_string(entries.size()) + " reps=" + std::to_string(reps) +
        " build-ms-median=" + millis(percentile(builds, 0.5)) + " build-ms-p95=" +
        millis(percentile(builds, 0.95)) + " exe-name-ms-median=" + millis(percentile(names, 0.5)) +
        " exe-name-ms-p95=" + millis(percentile(names, 0.95)));
    return true;
}

// What one refresh is made of under Wine: the cost of each query that the
// switchable-window test and the list make, per window, over every top-level
// window; the best of five passes, so that a busy machine shows less.
bool cmdBenchCalls(const Args&) {
    std::vector<HWND> windows = topLevelWindows();
    auto timeEach = [&](const char* name, const std::function<void(HWND)>& query) {
        double best = 1e18;
        for (int pass = 0; pass < 5; ++pass) {
            double start = nowMs();
            for (HWND window : windows) query(window);
            best = std::min(best, nowMs() - start);
        }
        double perCallUs = best * 1000.0 / static_cast<double>(std::max<size_t>(windows.size(), 1));
        char text[128];
        std::snprintf(text, sizeof text, "bench-call %s us-per-window=%.1f windows=%zu", name,
                      perCallUs, windows.size());
        say(text);
    };
    double best = 1e18;
    for (int pass = 0; pass < 5; ++pass) {
        double start = nowMs();
        topLevelWindows();
        best = std::min(best, nowMs() - start);
    }
    say("bench-call EnumWindows ms-total=" + millis(best));
    wchar_t text[256];
    char ansi[256];
    timeEach("IsWindowVisible", [](HWND w) { IsWindowVisible(w); });
    timeEach("GetWindowTextLengthW", [](HWND w) { GetWindowTextLengthW(w); });
    timeEach("GetWindowLongW", [](HWND w) { GetWindowLongW(w, GWL_EXSTYLE); });
    timeEach("GetAncestor", [](HWND w) { GetAncestor(w, GA_ROOT); });
    timeEach("GetWindow", [](HWND w) { GetWindow(w, GW_OWNER); });
    timeEach("GetClassNameW", [&](HWND w) { GetClassNameW(w, text, 256); });
    timeEach("GetWindowTextW", [&](HWND w) { GetWindowTextW(w, text, 256); });
    timeEach("GetShellWindow", [](HWND) { GetShellWindow(); });
    timeEach("DwmGetWindowAttribute", [](HWND w) {
        DWORD cloaked = 0;
        DwmGetWindowAttribute(w, DWMWA_CLOAKED, &cloaked, sizeof cloaked);
    });
    timeEach("GetWindowTextA", [&](HWND w) { GetWindowTextA(w, ansi, 256); });
    timeEach("isSwitchableWindow", [](HWND w) { isSwitchableWindow(w); });
    // Not a window query: what the hook's key-state check costs under Wine.
    timeEach("GetAsyncKeyState", [](HWND) { GetAsyncKeyState(VK_MENU); });
    return true;
}

// The CPU time of this thread, user and kernel, in microseconds.
double threadCpuUs() {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
    auto us = [](const FILETIME& time) {
        return static_cast<double>((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) |
                                   time.dwLowDateTime) /
               10.0;
    };
    return us(kernel) + us(user);
}

// The queries of an idle cycle of the switch loop (one foreground query, two
// queue peeks), call by call, back to back: CPU time and wall time per call.
// (The thread times that Wine gives are counted in 10 ms steps: enough for
// 20000 calls, too coarse for a few 100 ms pauses; idle-cycles is measured
// from outside instead.)
bool cmdBenchIdleCalls(const Args&) {
    auto timeCall = [](const char* name, int reps, const std::function<void()>& call) {
        const double cpuStart = threadCpuUs();
        const double start = nowMs();
        for (int i = 0; i < reps; ++i) call();
        const double wallUs = (nowMs() - start) * 1000.0 / reps;
        const double cpuUs = (threadCpuUs() - cpuStart) / reps;
        char text[160];
        std::snprintf(text, sizeof text, "bench-idle-call %s cpu-us=%.1f wall-us=%.1f reps=%d",
                      name, cpuUs, wallUs, reps);
        say(text);
    };
    MSG message;
    timeCall("GetForegroundWindow", 20000, [] { GetForegroundWindow(); });
    timeCall("PeekMessageW-remove", 20000,
             [&] { PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); });
    timeCall("PeekMessageW-noremove", 20000,
             [&] { PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE); });
    return true;
}

// What the switch loop does while nothing happens, and nothing else: one
// foreground query, two queue peeks and a 100 ms pause per cycle; with
// "pause-only", the pauses alone.
bool cmdIdleCycles(const Args& args) {
    if (!needArgs(args, 2, "idle-cycles COUNT [pause-only]")) return false;
    const int count = intArg(args[1]);
    const bool pauseOnly = args.size() > 2 && args[2] == L"pause-only";
    MSG message;
    for (int i = 0; i < count; ++i) {
        if (!pauseOnly) {
            GetForegroundWindow();
            PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);
            PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
        }
        Sleep(100);
    }
    say("idle-cycles " + std::to_string(count));
    return true;
}

// Alt+Tab, then the time until the foreground window is another one.
bool cmdBenchSwitch(const Args& args) {
    int count = args.size() > 1 ? intArg(args[1]) : 50;
    int pause = args.size() > 2 ? intArg(args[2]) : 250;
    std::vector<double> latencies;
    int timeouts = 0;
    for (int i = 0; i < count; ++i) {
        HWND before = GetForegroundWindow();
        INPUT inputs[4] = {keyInput(VK_MENU, false), keyInput(VK_TAB, false),
                           keyInput(VK_TAB, true), keyInput(VK_MENU, true)};
        double start = nowMs();
        SendInput(4, inputs, sizeof(INPUT));
        HWND after = before;
        while (after == before && nowMs() - start < 3000) {
            Sleep(1);
            after = GetForegroundWindow();
        }
        double elapsed = nowMs() - start;
        if (after == before)
            ++timeouts;
        else
            latencies.push_back(elapsed);
        say("switch " + std::to_string(i) + " ms=" + millis(elapsed) +
            " from=" + handleText(before) + " to=" + handleText(after));
        // A pause that moves through the switch loop's 100 ms poll, so that
        // the presses fall at every phase of it, as a hand's would.
        Sleep(static_cast<DWORD>(pause + (i * 53) % 101));
    }
    say("bench-switch switches=" + std::to_string(latencies.size()) + " timeouts=" +
        std::to_string(timeouts) + " median-ms=" + millis(percentile(latencies, 0.5)) + " p95-ms=" +
        millis(percentile(latencies, 0.95)) + " min-ms=" + millis(percentile(latencies, 0)) +
        " max-ms=" + millis(percentile(latencies, 1)));
    return timeouts == 0;
}

// ---- hook latency under load -------------------------------------------------

constexpr WORD kProbeKey = 0x85;  // F22, swallowed by the probe hook
std::atomic<double> hookCalledAt{0};
std::atomic<bool> stopBusy{false};

LRESULT CALLBACK probeHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && reinterpret_cast<KBDLLHOOKSTRUCT*>(lParam)->vkCode == kProbeKey) {
        if (wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN) hookCalledAt.store(nowMs());
        return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

struct ProbeThread {
    int priority = THREAD_PRIORITY_NORMAL;
    std::atomic<DWORD> threadId{0};
    std::atomic<int> priorityTaken{0};
};

void runProbeThread(ProbeThread& probe) {
    SetThreadPriority(GetCurrentThread(), probe.priority);
    probe.priorityTaken = GetThreadPriority(GetCurrentThread());
    HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, probeHook, GetModuleHandleW(nullptr), 0);
    MSG message{};
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    probe.threadId = GetCurrentThreadId();
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    UnhookWindowsHookEx(hook);
}

void spin() {
    volatile unsigned long long counter = 0;
    while (!stopBusy.load(std::memory_order_relaxed)) counter = counter + 1;
}

bool priorityNamed(const std::wstring& name, int& priority) {
    if (name == L"normal")
        priority = THREAD_PRIORITY_NORMAL;
    else if (name == L"above")
        priority = THREAD_PRIORITY_ABOVE_NORMAL;
    else if (name == L"highest")
        priority = THREAD_PRIORITY_HIGHEST;
    else
        return false;
    return true;
}

// A key injected, then the time until the hook is called; keys 5 to 25 ms
// apart, as a hand types, so that the hook thread has gone back to sleep.
bool cmdHookLatency(const Args& args) {
    if (!needArgs(args, 2, "hook-latency normal|above|highest [COUNT] [BUSY]")) return false;
    ProbeThread probe;
    if (!priorityNamed(args[1], probe.priority)) return needArgs(args, 99, "hook-latency PRIORITY");
    const int count = args.size() > 2 ? intArg(args[2]) : 300;
    const int busy = args.size() > 3 ? intArg(args[3]) : 0;
    std::thread hookThread(runProbeThread, std::ref(probe));
    while (probe.threadId.load() == 0) Sleep(1);
    std::vector<std::thread> spinners;
    for (int i = 0; i < busy; ++i) spinners.emplace_back(spin);
    std::vector<double> latencies;
    int missed = 0;
    for (int i = 0; i < count; ++i) {
        hookCalledAt.store(0);
        INPUT down = keyInput(kProbeKey, false);
        INPUT up = keyInput(kProbeKey, true);
        const double start = nowMs();
        SendInput(1, &down, sizeof(INPUT));
        while (hookCalledAt.load() == 0 && nowMs() - start < 2000) Sleep(0);
        if (hookCalledAt.load() == 0)
            ++missed;
        else
            latencies.push_back(hookCalledAt.load() - start);
        SendInput(1, &up, sizeof(INPUT));
        Sleep(static_cast<DWORD>(5 + (i * 7) % 21));
    }
    stopBusy = true;
    for (std::thread& spinner : spinners) spinner.join();
    PostThreadMessageW(probe.threadId, WM_QUIT, 0, 0);
    hookThread.join();
    say("hook-latency priority=" + toUtf8(args[1]) +
        " taken=" + std::to_string(probe.priorityTaken.load()) + " busy=" + std::to_string(busy) +
        " events=" + std::to_string(latencies.size()) + " missed=" + std::to_string(missed) +
        " median-ms=" + millis(percentile(latencies, 0.5)) + " p95-ms=" +
        millis(percentile(latencies, 0.95)) + " p99-ms=" + millis(percentile(latencies, 0.99)) +
        " max-ms=" + millis(percentile(latencies, 1)));
    return true;
}

bool runCommand(const Args& args) {
    const std::wstring& name = args[0];
    if (name == L"bench-refresh") return cmdBenchRefresh(args);
    if (name == L"bench-switch") return cmdBenchSwitch(args);
    if (name == L"bench-calls") return cmdBenchCalls(args);
    if (name == L"bench-idle-calls") return cmdBenchIdleCalls(args);
    if (name == L"idle-cycles") return cmdIdleCycles(args);
    if (name == L"hook-latency") return cmdHookLatency(args);
    say("error unknown command");
    return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Lines end in "\n" alone, as the shell that reads them expects.
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc < 2) {
        say("error usage: velmora_wine_bench.exe COMMAND ARGS...");
        return 2;
    }
    return runCommand(Args(argv + 1, argv + argc)) ? 0 : 1;
}
