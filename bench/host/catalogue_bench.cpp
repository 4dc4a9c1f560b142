// The window catalogue over the simulated desktop: one window-list build with
// 50, 200 and 400 switchable windows, and one executable-name call.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "support/desktop_test.h"
#include "windows/executable_name.h"
#include "windows/window_list.h"

namespace {

void openWindows(int count) {
    for (int i = 0; i < count; ++i) {
        sim::addAppWindow(L"Document " + std::to_wstring(i) + L" - Notepad",
                          L"C:\\Windows\\System32\\notepad.exe");
    }
}

IVirtualDesktopManager* quietDesktopManager() {
    CapturedOutput quiet;
    return createDesktopManager(GetForegroundWindow());
}

void BM_BuildWindowList(benchmark::State& state) {
    sim::reset();
    openWindows(static_cast<int>(state.range(0)));
    IVirtualDesktopManager* manager = quietDesktopManager();
    std::vector<HWND> handleList;
    std::vector<WindowEntry> windowList;
    for (auto _ : state) {
        buildWindowList(handleList, windowList, manager);
        benchmark::DoNotOptimize(windowList.data());
    }
    state.counters["listed"] = static_cast<double>(windowList.size());
    sim::reset();
}
BENCHMARK(BM_BuildWindowList)->Arg(50)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

void BM_ExecutableName(benchmark::State& state) {
    sim::reset();
    HWND window = sim::addAppWindow(L"Untitled - Notepad", L"C:\\Windows\\System32\\notepad.exe");
    for (auto _ : state) {
        std::string name = executableName(window);
        benchmark::DoNotOptimize(name.data());
    }
    sim::reset();
}
BENCHMARK(BM_ExecutableName)->Unit(benchmark::kMicrosecond);

}  // namespace
