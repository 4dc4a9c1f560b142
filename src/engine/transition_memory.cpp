// What the switcher learns: for a window, the window a single Alt+Tab should
// reach from it. Taught by double presses; lasts until the process ends.
#include "engine/transition_memory.h"

#include <algorithm>

namespace {

// The first correction: the first snapshot entry that is neither the owner
// nor the window the single press brought forward.
HWND learnFirstCorrection(SwitchLoopState& state, HWND foreground) {
    TransitionRecord record;
    record.from.handle = state.snapshotOwner;
    record.from.title = state.snapshotOwnerTitle;
    for (const WindowEntry& entry : state.snapshot) {
        if (entry.handle == state.snapshotOwner || entry.handle == foreground) continue;
        record.to.handle = entry.handle;
        record.to.title = entry.title;
        break;
    }
    state.transitions.push_back(record);
    return record.to.handle;
}

// Moves the successor one place along the snapshot, wrapping after the last.
HWND advanceSuccessor(const std::vector<WindowEntry>& snapshot, TransitionRecord& record) {
    const auto current =
        std::find_if(snapshot.begin(), snapshot.end(),
                     [&](const WindowEntry& entry) { return entry.handle == record.to.handle; });
    if (current == snapshot.end()) return nullptr;
    const auto next = std::next(current) == snapshot.end() ? snapshot.begin() : std::next(current);
    record.to = *next;
    return record.to.handle;
}

}  // namespace

void takeSnapshot(SwitchLoopState& state, HWND owner) {
    state.snapshotOwner = owner;
    state.snapshotOwnerTitle = state.currentTitle;
    state.snapshot = state.candidateList;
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
    const auto record = std::find_if(
        state.transitions.begin(), state.transitions.end(),
        [&](const TransitionRecord& r) { return r.from.title == state.snapshotOwnerTitle; });
    if (record == state.transitions.end()) return learnFirstCorrection(state, foreground);
    return advanceSuccessor(state.snapshot, *record);
}
