// What the switcher learns: for a window, the window a single Alt+Tab should
// reach from it. Taught by double presses; lasts until the process ends.
#include "engine/transition_memory.h"

#include <algorithm>

namespace {

// A correction lands only on a window the user can be taken to: not the one
// the switching started from, not the one already in front, and one that has
// neither closed nor been hidden by its program since the snapshot was taken.
bool canLandOn(const SwitchLoopState& state, HWND window, HWND foreground) {
    return window != nullptr && window != state.snapshotOwner && window != foreground &&
           IsWindowVisible(window);
}

// The first snapshot entry a correction can land on; none when the snapshot
// holds no other window.
const WindowEntry* firstLandingEntry(const SwitchLoopState& state, HWND foreground) {
    for (const WindowEntry& entry : state.snapshot) {
        if (canLandOn(state, entry.handle, foreground)) return &entry;
    }
    return nullptr;
}

// The first correction: the first entry it can land on, name left empty.
HWND learnFirstCorrection(SwitchLoopState& state, HWND foreground) {
    TransitionRecord record;
    record.from.handle = state.snapshotOwner;
    record.from.title = state.snapshotOwnerTitle;
    if (const WindowEntry* first = firstLandingEntry(state, foreground)) {
        record.to.handle = first->handle;
        record.to.title = first->title;
    }
    state.transitions.push_back(record);
    return record.to.handle;
}

// Moves the successor along the snapshot to the next entry it can land on,
// wrapping after the last. A successor the snapshot does not hold (closed
// before the snapshot, none yet, or this very window taught by a window of
// the same title) starts again from the first entry it can land on, so a
// double press never goes dead while another window is open.
HWND advanceSuccessor(const SwitchLoopState& state, TransitionRecord& record, HWND foreground) {
    const std::vector<WindowEntry>& snapshot = state.snapshot;
    const auto current =
        std::find_if(snapshot.begin(), snapshot.end(),
                     [&](const WindowEntry& entry) { return entry.handle == record.to.handle; });
    if (current == snapshot.end()) {
        const WindowEntry* first = firstLandingEntry(state, foreground);
        if (first == nullptr) return nullptr;
        record.to = *first;
        return record.to.handle;
    }
    const size_t start = static_cast<size_t>(current - snapshot.begin());
    for (size_t step = 1; step <= snapshot.size(); ++step) {
        const WindowEntry& entry = snapshot[(start + step) % snapshot.size()];
        if (!canLandOn(state, entry.handle, foreground)) continue;
        record.to = entry;
        return record.to.handle;
    }
    return nullptr;
}

}  // namespace

// A snapshot taken at a press settles one still due from an earlier arrival:
// taken again at the refresh of the window the press brought forward, it
// would hand the double presses that follow to that window.
void takeSnapshot(SwitchLoopState& state, HWND owner) {
    state.snapshotOwner = owner;
    state.snapshotOwnerTitle = state.currentTitle;
    state.snapshot = state.candidateList;
    state.snapshotDue = false;
}

void recallTransition(SwitchLoopState& state, HWND foreground) {
    state.currentTransition = TransitionRecord{};
    std::vector<TransitionRecord>& records = state.transitions;
    for (size_t i = 0; i < records.size();) {
        if (records[i].from.handle == foreground) {
            state.currentTransition = records[i];  // the last match wins
            ++i;
        } else if (!IsWindow(records[i].from.handle)) {
            records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

HWND correctTransition(SwitchLoopState& state, HWND foreground) {
    // No snapshot taken yet: there is no window to learn for, but another
    // window may still be brought forward.
    if (state.snapshotOwner == nullptr) {
        const WindowEntry* first = firstLandingEntry(state, foreground);
        return first != nullptr ? first->handle : nullptr;
    }
    const auto record = std::find_if(
        state.transitions.begin(), state.transitions.end(),
        [&](const TransitionRecord& r) { return r.from.title == state.snapshotOwnerTitle; });
    if (record == state.transitions.end()) return learnFirstCorrection(state, foreground);
    return advanceSuccessor(state, *record, foreground);
}
