// A double press over arbitrary snapshots and records, against a plain
// reading of the correction: the record of the snapshot owner's title (the
// first such) moves to the next snapshot entry after its successor that is
// an open window, neither the owner nor the window in front, wrapping after
// the last; a successor the snapshot does not hold, or no record yet, starts
// from the first such entry. Nothing is returned, and the record is left as
// it was, only when the snapshot holds no such entry. Windows may close
// after the snapshot, entries may repeat, handles may be null or name
// windows that closed long ago, and records may name any of them. With no
// snapshot owner (no window the switching started from) nothing is learned:
// the first such entry is brought forward and every record stays as it was.
#include <algorithm>
#include <vector>

#include "engine/transition_memory.h"
#include "fuzz_support.h"

namespace {

constexpr int kMostWindows = 8;

struct Desktop {
    std::vector<HWND> windows;  // some of them closed
};

Desktop buildDesktop(FuzzedDataProvider& input) {
    sim::reset();
    Desktop desktop;
    const int count = input.ConsumeIntegralInRange(0, kMostWindows);
    for (int i = 0; i < count; ++i) {
        desktop.windows.push_back(sim::addAppWindow(L"Window", L"C:\\Apps\\app.exe"));
    }
    return desktop;
}

HWND pickHandle(FuzzedDataProvider& input, const Desktop& desktop) {
    if (desktop.windows.empty() || input.ConsumeProbability<double>() < 0.05) return nullptr;
    return desktop.windows[input.ConsumeIntegralInRange<size_t>(0, desktop.windows.size() - 1)];
}

// Titles from a handful, so that records and snapshot entries share them.
WindowEntry pickEntry(FuzzedDataProvider& input, const Desktop& desktop) {
    WindowEntry entry;
    entry.handle = pickHandle(input, desktop);
    entry.title = std::string(1, static_cast<char>('a' + input.ConsumeIntegralInRange(0, 3)));
    return entry;
}

bool canLandOn(HWND window, HWND owner, HWND foreground) {
    return window != nullptr && window != owner && window != foreground && IsWindow(window);
}

// Where the plain reading goes from the entry at `from` (the snapshot's size:
// from before the first entry); -1: nowhere.
int expectedLanding(const std::vector<WindowEntry>& snapshot, size_t from, HWND owner,
                    HWND foreground) {
    const size_t size = snapshot.size();
    for (size_t step = 1; step <= size; ++step) {
        const size_t at = from == size ? step - 1 : (from + step) % size;
        if (canLandOn(snapshot[at].handle, owner, foreground)) return static_cast<int>(at);
    }
    return -1;
}

void checkCorrection(FuzzedDataProvider& input) {
    const Desktop desktop = buildDesktop(input);
    SwitchLoopState state;
    state.snapshotOwner = pickHandle(input, desktop);
    state.snapshotOwnerTitle = pickEntry(input, desktop).title;
    const int entries = input.ConsumeIntegralInRange(0, 12);
    for (int i = 0; i < entries; ++i) state.snapshot.push_back(pickEntry(input, desktop));
    const int records = input.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < records; ++i) {
        state.transitions.push_back({pickEntry(input, desktop), pickEntry(input, desktop)});
    }
    for (HWND window : desktop.windows) {
        if (input.ConsumeProbability<double>() < 0.3) sim::destroyWindow(window);
    }
    const HWND foreground = pickHandle(input, desktop);

    const auto owned = std::find_if(
        state.transitions.begin(), state.transitions.end(),
        [&](const TransitionRecord& r) { return r.from.title == state.snapshotOwnerTitle; });
    const bool hadRecord = owned != state.transitions.end();
    const size_t recordIndex = static_cast<size_t>(owned - state.transitions.begin());
    const TransitionRecord before = hadRecord ? *owned : TransitionRecord{};
    const auto current = std::find_if(
        state.snapshot.begin(), state.snapshot.end(),
        [&](const WindowEntry& entry) { return hadRecord && entry.handle == before.to.handle; });
    const size_t from = static_cast<size_t>(current - state.snapshot.begin());
    const bool noOwner = state.snapshotOwner == nullptr;
    const int expected = expectedLanding(state.snapshot, noOwner ? state.snapshot.size() : from,
                                         state.snapshotOwner, foreground);
    const size_t recordsBefore = state.transitions.size();
    const std::vector<TransitionRecord> recordsAsTheyWere = state.transitions;

    CapturedOutput streams;
    const HWND target = correctTransition(state, foreground);

    require(target == (expected < 0 ? nullptr : state.snapshot[expected].handle),
            "the next open entry after the successor, neither owner nor in front, wrapping");
    require(target == nullptr || IsWindow(target), "a closed window is never the target");
    if (noOwner) {
        require(std::equal(state.transitions.begin(), state.transitions.end(),
                           recordsAsTheyWere.begin(), recordsAsTheyWere.end(),
                           [](const TransitionRecord& a, const TransitionRecord& b) {
                               return sameEntry(a.from, b.from) && sameEntry(a.to, b.to);
                           }),
                "with no window to learn for, nothing is learned");
        return;
    }
    require(state.transitions.size() == recordsBefore + (hadRecord ? 0 : 1),
            "a record is made only for a title that has none");
    const TransitionRecord& after = state.transitions[hadRecord ? recordIndex : recordsBefore];
    require(after.from.title == state.snapshotOwnerTitle, "the record is the owner's title's");
    if (target != nullptr) {
        require(after.to.handle == target, "the target is learned");
    } else if (hadRecord) {
        require(sameEntry(after.to, before.to), "a correction with nowhere to go changes nothing");
    } else {
        require(after.to.handle == nullptr, "a new record with nowhere to go has no successor");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    checkCorrection(input);
    return 0;
}
