// The lists a pending switch works on are made while it waits for its
// deadline (the 300 ms in which a second Tab may come), so the switch sees
// the windows as they are: one that opened behind the window in front,
// closed or took another title since the foreground last changed. The
// refresh on a foreground change alone would leave the switch with the
// windows of that moment.
#include "engine/switch_refresh.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/foreground_refresh.h"
#include "hook/switch_signals.h"
#include "order/candidate_ranking.h"
#include "windows/program_window.h"
#include "windows/window_list.h"

namespace {

// The window the lists are made for: the window in front (its owner, for a
// window a listed window owns) when the refresh on a foreground change would
// be made for it, with its title as it reads now; else (an empty or
// passed-over title, the taskbar, a dialog box of no listed window) the
// window they were made for last, as that refresh leaves them, while it is
// open: what was learned for a window that has closed is forgotten, never
// recalled.
HWND listsOwnerFor(SwitchLoopState& state, HWND origin) {
    const std::string title = readWindowTitle(origin);
    if (title.empty() || isPassedOverTitle(title) || hasSkippedClass(origin)) {
        if (state.listsOwner == nullptr || IsWindow(state.listsOwner)) return state.listsOwner;
        return origin;
    }
    state.currentTitle = title;
    state.lastRefreshedTitle = title;
    return origin;
}

const WindowEntry* findByHandle(const std::vector<WindowEntry>& list, HWND handle) {
    const auto found = std::find_if(
        list.begin(), list.end(), [&](const WindowEntry& entry) { return entry.handle == handle; });
    return found == list.end() ? nullptr : &*found;
}

// The snapshot of the chain under way, over the windows as they are: its
// windows keep their places, so the corrections go on stepping from where
// they were; those that closed drop out, those that took another title carry
// it, and windows new to the owner's candidates follow in their ranked order.
// Ranking afresh in z-order instead would put the window each correction
// brought forward back at the front of the walk.
void freshenSnapshot(SwitchLoopState& state) {
    const HWND owner = state.snapshotOwner;
    std::vector<WindowEntry> ranked;
    if (owner == state.listsOwner) {
        ranked = state.candidateList;
    } else {
        rankCandidates(successorsOf(state, owner), state.windowList, owner, ranked);
    }
    std::vector<WindowEntry> fresh;
    for (const WindowEntry& kept : state.snapshot) {
        if (const WindowEntry* now = findByHandle(ranked, kept.handle)) fresh.push_back(*now);
    }
    for (const WindowEntry& entry : ranked) {
        if (findByHandle(fresh, entry.handle) == nullptr) fresh.push_back(entry);
    }
    state.snapshot = fresh;
    // The owner's title stays the one it had at the press that started the
    // chain: the corrections find and advance their record under it. A
    // window that retitles itself as it works (a counter, a progress figure)
    // would otherwise start a new record at each correction, and each would
    // begin the walk again at its first window.
}

}  // namespace

void refreshForPendingSwitch(SwitchLoopState& state, HWND foreground) {
    if (switchSignals.switchPending.load() != 1 || state.listsFreshFor == foreground) return;
    state.listsFreshFor = foreground;
    // The refresh of the window that came to the front in this very cycle has
    // just made them for it: made again they would be the same.
    const HWND origin = programWindowOf(foreground);
    if (!state.listsMadeThisCycle || state.listsOwner != origin) {
        const HWND owner = listsOwnerFor(state, origin);
        if (owner == nullptr) return;  // before the first refresh there are no lists to renew
        rebuildLists(state, owner, successorsOf(state, owner));
    }
    // Only a chain of ours has corrections to come; a chain from the desktop
    // may have no snapshot yet.
    if (state.chainActive && state.snapshotOwner != nullptr) freshenSnapshot(state);
}

void forgetSwitchRefresh(SwitchLoopState& state) {
    state.listsFreshFor = nullptr;
}
