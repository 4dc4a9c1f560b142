// Carries out one due switch on the lists of the last refresh.
#include "engine/switch_dispatch.h"

#include <iostream>
#include <string>

#include "base/log.h"
#include "engine/transition_memory.h"
#include "hook/switch_signals.h"
#include "windows/activation.h"
#include "windows/window_list.h"
#include "windows/window_show.h"

namespace {

constexpr DWORD kCuePauseMs = 300;
constexpr int kClassNameUnits = 256;

// The only window listed: the activation restores it when minimised and
// brings it forward, with its fallbacks when the system refuses the request.
// Restoring here as well would show the window twice.
void raiseOnlyWindow(HWND window) {
    activateWindow(window);
}

void switchBetweenTwo(SwitchLoopState& state, HWND foreground, int32_t presses) {
    if (presses != 1) {
        minimiseRestoreCue(foreground);
        return;
    }
    for (const WindowEntry& entry : state.windowList) {
        if (entry.handle == foreground) continue;
        activateWindow(entry.handle);
        state.lastActivated = entry.handle;
    }
}

// Read wide, as the switchable-window test reads classes: a class narrowed
// to the ANSI code page can turn into another (a letter with a mark the code
// page lacks becomes the bare letter), and another program's window would
// pass for the desktop.
std::wstring className(HWND window) {
    wchar_t name[kClassNameUnits] = {};
    const int length = GetClassNameW(window, name, kClassNameUnits);
    if (length <= 0) return std::wstring();
    const int kept = length < kClassNameUnits ? length : kClassNameUnits - 1;
    return std::wstring(name, static_cast<size_t>(kept));
}

// The desktop, or a moment when every window was minimised: no window to start from.
bool isDesktopOrigin(const SwitchLoopState& state, HWND foreground) {
    const std::wstring name = className(foreground);
    return state.allMinimised || name == L"Progman" || name == L"WorkerW" ||
           foreground == state.desktopWindow || foreground == state.shellWindow;
}

// The learned successor while it exists, else the first ranked candidate that does.
// Windows that share a title share a record and skip the refresh, so the
// successor can be the window already in front: switching to it would do
// nothing, and the candidates decide instead.
HWND learnedOrFirstCandidate(const SwitchLoopState& state, HWND foreground) {
    const TransitionRecord& learned = state.currentTransition;
    if (learned.from.handle != nullptr && learned.to.handle != foreground &&
        IsWindow(learned.to.handle)) {
        return learned.to.handle;
    }
    for (const WindowEntry& candidate : state.candidateList) {
        if (candidate.handle != foreground && IsWindow(candidate.handle)) return candidate.handle;
    }
    return nullptr;
}

HWND singlePressTarget(SwitchLoopState& state, HWND foreground) {
    if (isDesktopOrigin(state, foreground)) {
        // The switching starts at the desktop, so a double press that follows
        // moves on from the desktop: without this snapshot it would walk the
        // candidates of a window left earlier and teach that window, or, when
        // no snapshot was ever taken, bring nothing forward at all.
        takeSnapshot(state, foreground);
        state.chainActive = true;
        return state.fallbackWindow;
    }
    const HWND target = learnedOrFirstCandidate(state, foreground);
    takeSnapshot(state, foreground);
    state.chainActive = true;
    return target;
}

HWND doublePressTarget(SwitchLoopState& state, HWND foreground) {
    if (state.chainActive) return correctTransition(state, foreground);
    minimiseRestoreCue(foreground);
    return nullptr;
}

}  // namespace

void dispatchSwitch(SwitchLoopState& state, HWND foreground) {
    const size_t listed = state.windowList.size();
    const int32_t presses = switchSignals.pressCount.load();
    // A walkthrough raise that races the first Tab of a sequence can leave a
    // switch pending with no press counted: nobody asked for anything.
    if (listed == 0 || presses == 0) return;
    if (listed == 1) {
        raiseOnlyWindow(state.windowList.front().handle);
        return;
    }
    if (listed == 2) {
        switchBetweenTwo(state, foreground, presses);
        return;
    }
    HWND target = nullptr;
    if (presses == 1) target = singlePressTarget(state, foreground);
    if (presses == 2) target = doublePressTarget(state, foreground);
    activateTarget(state, target);
}

// A target whose desktop no manager can tell is brought forward, as the
// refresh listed it: it passed the cloaked-window test there.
void activateTarget(SwitchLoopState& state, HWND target) {
    if (target == nullptr) return;  // no target: nothing to ask about
    if (!isOnCurrentDesktop(state.desktopManager, target)) {
        writeDiagnosticLine(std::cout, kNotOnCurrentDesktopLine);
        return;
    }
    activateWindow(target);
    state.lastActivated = target;
}

// Minimising hands the foreground to another program's window; without a
// key tap of ours the system would let the restore show the window behind it.
void minimiseRestoreCue(HWND window) {
    showWindowWithoutWaiting(window, SW_MINIMIZE);
    Sleep(kCuePauseMs);
    tapForForegroundLeave();
    showWindowWithoutWaiting(window, SW_RESTORE);
}
