// The window catalogue over the simulated desktop: one window-list build with
// 50, 200 and 400 switchable windows, and one executable-name call. The build
// also reports how many calls that name a window it makes per top-level
// window: under Wine each is a round trip to the server, so that count times
// the cost of one round trip is what a refresh costs on any machine.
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

// Every stand-in call so far that named one of the top-level windows.
int windowQueries() {
    int queries = 0;
    for (HWND window : sim::zOrder()) queries += sim::queriesMade(window);
    return queries;
}

DesktopManagerLink quietDesktopManager() {
    CapturedOutput quiet;
    DesktopManagerLink link;
    link.manager = createDesktopManager(GetForegroundWindow());
    return link;
}

// The calls of one build that name a window, per top-level window, with the
// virtual-desktop manager absent as it is under Wine (where the refresh is
// timed), so that the count and the time describe the same work.
double windowCallsPerWindowAsUnderWine() {
    std::vector<HWND> handleList;
    std::vector<WindowEntry> windowList;
    const int before = windowQueries();
    DesktopManagerLink absent;
    buildWindowList(handleList, windowList, absent);
    return static_cast<double>(windowQueries() - before) /
           static_cast<double>(sim::zOrder().size());
}

// Builds the list over the desktop as it stands, as the refresh does, and
// counts what one build asks the system about each window.
void measureListBuilds(benchmark::State& state) {
    const double windowCalls = windowCallsPerWindowAsUnderWine();
    DesktopManagerLink manager = quietDesktopManager();
    std::vector<HWND> handleList;
    std::vector<WindowEntry> windowList;
    for (auto _ : state) {
        buildWindowList(handleList, windowList, manager);
        benchmark::DoNotOptimize(windowList.data());
    }
    state.counters["listed"] = static_cast<double>(windowList.size());
    state.counters["window_calls_per_window"] = windowCalls;
    sim::reset();
}

void BM_BuildWindowList(benchmark::State& state) {
    sim::reset();
    openWindows(static_cast<int>(state.range(0)));
    measureListBuilds(state);
}
BENCHMARK(BM_BuildWindowList)->Arg(50)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

// The same build with a dialog up in every twentieth program, each dialog
// above every window (as Wine leaves it when the owner is not raised): each
// such program is placed at its dialog, which asks the owner's test once more.
void BM_BuildWindowListWithDialogs(benchmark::State& state) {
    sim::reset();
    const int count = static_cast<int>(state.range(0));
    openWindows(count);
    const std::vector<HWND> windows = sim::zOrder();
    for (size_t i = 0; i < windows.size(); i += 20) {
        sim::WindowSpec dialog{L"Save As", L"#32770"};
        dialog.style = WS_VISIBLE | WS_POPUP | WS_CAPTION;
        dialog.owner = windows[i];
        GetWindowThreadProcessId(windows[i], &dialog.processId);
        sim::addWindow(dialog);
    }
    measureListBuilds(state);
}
BENCHMARK(BM_BuildWindowListWithDialogs)->Arg(400)->Unit(benchmark::kMicrosecond);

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
