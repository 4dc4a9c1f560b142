// Carries out one due switch on the lists of the last refresh.
#include "engine/switch_dispatch.h"

#include <iostream>
#include <string>

#include "base/log.h"
#include "engine/transition_memory.h"
#include "hook/switch_signals.h"
#include "windows/activation.h"
#include "windows/program_window.h"
#include "windows/window_list.h"
#include "windows/window_show.h"

namespace {

constexpr DWORD kCuePauseMs = 300;
constexpr int kClassNameUnits = 256;

// Closed, or hidden by its program (one that "closes to the tray"): a switch
// to it would bring forward a window nobody can see, or show it again
// behind its program's back.
bool canComeForward(HWND window) {
    return IsWindowVisible(window) != 0;
}

// The only window listed: the activation restores it when minimised and
// brings it forward (its popup, where the program has one up), with its
// fallbacks when the system refuses the request. Restoring here as well
// would show the window twice.
void raiseOnlyWindow(HWND window) {
    if (canComeForward(window)) activateProgramWindow(window);
}

// The window in front is one of the two, or a window one of them owns.
void switchBetweenTwo(SwitchLoopState& state, HWND foreground, HWND origin, int32_t presses) {
    if (presses != 1) {
        showCueOn(origin, foreground);
        return;
    }
    for (const WindowEntry& entry : state.windowList) {
        if (entry.handle == origin || !canComeForward(entry.handle)) continue;
        state.lastActivated = activateProgramWindow(entry.handle);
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

// The learned successor while it can come forward, else the first ranked
// candidate that can. Windows that share a title share a record and skip
// the refresh, so the successor can be the window already in front:
// switching to it would do nothing, and the candidates decide instead.
HWND learnedOrFirstCandidate(const SwitchLoopState& state, HWND origin) {
    const TransitionRecord& learned = state.currentTransition;
    if (learned.from.handle != nullptr && learned.to.handle != origin &&
        canComeForward(learned.to.handle)) {
        return learned.to.handle;
    }
    for (const WindowEntry& candidate : state.candidateList) {
        if (candidate.handle != origin && canComeForward(candidate.handle)) return candidate.handle;
    }
    return nullptr;
}

HWND singlePressTarget(SwitchLoopState& state, HWND origin) {
    if (isDesktopOrigin(state, origin)) {
        // The switching starts at the desktop, so a double press that follows
        // moves on from the desktop: without this snapshot it would walk the
        // candidates of a window left earlier and teach that window, or, when
        // no snapshot was ever taken, bring nothing forward at all.
        takeSnapshot(state, origin);
        state.chainActive = true;
        return canComeForward(state.fallbackWindow) ? state.fallbackWindow : nullptr;
    }
    const HWND target = learnedOrFirstCandidate(state, origin);
    takeSnapshot(state, origin);
    state.chainActive = true;
    return target;
}

HWND doublePressTarget(SwitchLoopState& state, HWND foreground, HWND origin) {
    if (state.chainActive) return correctTransition(state, origin);
    showCueOn(origin, foreground);
    return nullptr;
}

}  // namespace

// A press from a window that a listed window owns (a dialog of any class, a
// message box, a modeless box) goes as from that listed window, its origin:
// its lists, rule and record, and neither it nor its popups are targets.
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
    const HWND origin = programWindowOf(foreground);
    if (listed == 2) {
        switchBetweenTwo(state, foreground, origin, presses);
        return;
    }
    HWND target = nullptr;
    if (presses == 1) target = singlePressTarget(state, origin);
    if (presses == 2) target = doublePressTarget(state, foreground, origin);
    activateTarget(state, target);
}

// A target whose desktop no manager can tell is brought forward, as the
// refresh listed it: it passed the cloaked-window test there. The window
// that came forward (the program's popup, where it has one up) is the loop's
// own, so the arrival that follows keeps the chain.
void activateTarget(SwitchLoopState& state, HWND target) {
    if (target == nullptr) return;  // no target: nothing to ask about
    if (!isOnCurrentDesktop(state.desktopManager, target)) {
        writeDiagnosticLine(std::cout, kNotOnCurrentDesktopLine);
        return;
    }
    state.lastActivated = activateProgramWindow(target);
}

namespace {

// The window visibly drops and comes back, shown again with that command.
// Minimising hands the foreground to another program's window; without a
// key tap of ours the system would let the restore show the window behind it.
void dropAndComeBack(HWND window, int comeBackCommand) {
    showWindowWithoutWaiting(window, SW_MINIMIZE);
    Sleep(kCuePauseMs);
    tapForForegroundLeave();
    showWindowWithoutWaiting(window, comeBackCommand);
}

}  // namespace

void minimiseRestoreCue(HWND window) {
    dropAndComeBack(window, SW_RESTORE);
}

// A popup does not minimise: its owner drops and comes back, and the popup
// that was in front takes the keys again. The owner comes back without the
// activation a restore would give it, which would leave the keys with a
// window its modal box has disabled.
void showCueOn(HWND origin, HWND foreground) {
    if (foreground == origin) {
        minimiseRestoreCue(origin);
        return;
    }
    dropAndComeBack(origin, SW_SHOWNOACTIVATE);
    activateWindow(foreground);
}
