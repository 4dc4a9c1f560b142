// Foreground tracking: how the user reached the new window, and the refresh of
// the lists that the next switch works on.
#include "engine/foreground_refresh.h"

#include <iostream>
#include <string>

#include "base/app_globals.h"
#include "engine/transition_memory.h"
#include "order/candidate_ranking.h"
#include "order/switch_order_rules.h"
#include "platform/clock.h"
#include "windows/executable_name.h"
#include "windows/program_window.h"
#include "windows/window_list.h"

namespace {

const wchar_t kNonDemoNotice[] =
    L"Window switching works using non-demo applications\n"
    L" but won't have any data to work with.";
const char kTaskViewTitle[] = "Task View";
const char kPowerLauncherTitle[] = "PowerToys.PowerLauncher";
constexpr int kClassNameUnits = 512;
constexpr int64_t kSlowRefreshNs = 501'000'000;
constexpr int64_t kNanosecondsPerMillisecond = 1'000'000;

// IsIconic is asked for every entry; an empty list counts as all minimised.
bool everyListedWindowMinimised(const std::vector<WindowEntry>& windowList) {
    bool all = true;
    for (const WindowEntry& entry : windowList) {
        if (!IsIconic(entry.handle)) all = false;
    }
    return all;
}

bool isDemoExecutable(const std::string& exe) {
    for (const char* demo : {"notepad", "explorer", "mspaint", "VelmoraDemo"}) {
        if (sameExecutableName(exe, demo)) return true;
    }
    return false;
}

void showNonDemoNoticeOnce(SwitchLoopState& state, const std::string& exe) {
    if (isDemoExecutable(exe) || !state.noticePending) return;
    MessageBoxW(nullptr, kNonDemoNotice, appTitle, MB_OK | MB_SYSTEMMODAL | MB_TOPMOST);
    state.noticePending = false;
}

void takeSnapshotIfDue(SwitchLoopState& state, HWND foreground) {
    if (!state.snapshotDue) return;
    takeSnapshot(state, foreground);
}

// Slow refreshes are reported without a flush; the next flush carries them.
void reportSlowRefresh(int64_t elapsed) {
    if (elapsed < kSlowRefreshNs) return;
    std::cout << "doWork took " << elapsed / kNanosecondsPerMillisecond << " ms\n";
}

}  // namespace

// The taskbar and dialog boxes are never switch origins.
bool hasSkippedClass(HWND window) {
    WCHAR name[kClassNameUnits] = {};
    const int length = GetClassNameW(window, name, kClassNameUnits);
    if (length <= 0) return false;
    const int kept = length < kClassNameUnits ? length : kClassNameUnits - 1;
    const std::wstring className(name, static_cast<size_t>(kept));
    return className == L"Shell_TrayWnd" || className == L"#32770";
}

// The system's own switcher and the launcher that calls up windows: never
// origins of a switch of ours.
bool isPassedOverTitle(const std::string& title) {
    return title == kTaskViewTitle || title == kPowerLauncherTitle;
}

std::string successorsOf(const SwitchLoopState& state, HWND window) {
    return findSuccessors(state.switchOrderRules, executableName(window));
}

void rebuildLists(SwitchLoopState& state, HWND window, const std::string& successors) {
    buildWindowList(state.handleList, state.windowList, state.desktopManager);
    state.candidateList.clear();
    recallTransition(state, window);
    rankCandidates(successors, state.windowList, window, state.candidateList);
    state.listsOwner = window;
    state.listsMadeThisCycle = true;
}

// A window that shares the title of the window refreshed last shares its
// lists too; an owned window does so only with its own owner's lists.
bool hasListsAlready(const SwitchLoopState& state, HWND origin, HWND foreground) {
    if (state.currentTitle != state.lastRefreshedTitle) return false;
    return origin == foreground || origin == state.listsOwner;
}

// A window owned by a listed window (a dialog, a box) arrives as its owner:
// the owner's title, lists, rule and record are those of the window in front.
CycleGoesOn onForegroundChanged(SwitchLoopState& state, HWND foreground) {
    state.allMinimised = false;
    const HWND origin = programWindowOf(foreground);
    state.currentTitle = readWindowTitle(origin);
    // Arrival by other means: the loop did not bring this window forward.
    if (foreground != state.lastActivated && state.currentTitle != kPowerLauncherTitle) {
        state.chainActive = false;
        state.snapshotDue = true;
    }
    if (state.currentTitle.empty()) {
        state.allMinimised = everyListedWindowMinimised(state.windowList);
        state.fallbackWindow = programWindowOf(state.lastSeenForeground);
        state.lastSeenForeground = foreground;
        return CycleGoesOn::RestartAtOnce;
    }
    if (hasListsAlready(state, origin, foreground) || isPassedOverTitle(state.currentTitle)) {
        state.lastSeenForeground = foreground;
        return CycleGoesOn::ToMessagePump;
    }
    const bool skippedClass = doWork(state, origin);
    state.lastSeenForeground = foreground;
    return skippedClass ? CycleGoesOn::RestartAtOnce : CycleGoesOn::ToMessagePump;
}

bool doWork(SwitchLoopState& state, HWND foreground) {
    const int64_t started = monotonicNanoseconds();
    if (hasSkippedClass(foreground)) return true;
    const std::string exe = executableName(foreground);
    showNonDemoNoticeOnce(state, exe);
    state.lastRefreshedTitle = state.currentTitle;
    rebuildLists(state, foreground, findSuccessors(state.switchOrderRules, exe));
    takeSnapshotIfDue(state, foreground);
    reportSlowRefresh(monotonicNanoseconds() - started);
    return false;
}
