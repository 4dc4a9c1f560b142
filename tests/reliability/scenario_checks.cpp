// The loop, one cycle at a time, and what must hold after every cycle.
//
// What a cycle did is read from what it leaves behind: a dispatch always
// stamps lastSwitchTime with the clock, which moves between any two
// dispatches (a key press puts the deadline 300 ms ahead, a walkthrough step
// sleeps 1.5 s); a completed refresh always takes the new window's title as
// lastRefreshedTitle, and runs only for a title other than the last one. The
// lists made for a pending switch name the window in front they were made
// for (listsFreshFor) until the dispatch forgets it, and are always made in
// the cycle that dispatches when they were not made for its window in front.
// The cycle's foreground window is the one in front when it starts: nothing
// between that moment and the refresh brings another window forward.
#include "reliability/random_scenario.h"

#include "hook/switch_signals.h"

#include <algorithm>
#include <sstream>

namespace {

constexpr int kMostCyclesADueSwitchMayWait = 3;

bool contains(const std::vector<HWND>& handles, HWND handle) {
    return std::find(handles.begin(), handles.end(), handle) != handles.end();
}

bool containsEntry(const std::vector<WindowEntry>& list, const WindowEntry& entry) {
    return std::any_of(list.begin(), list.end(),
                       [&](const WindowEntry& listed) { return sameEntry(listed, entry); });
}

bool sameEntries(const std::vector<WindowEntry>& a, const std::vector<WindowEntry>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameEntry);
}

// The same entries, in the same order but for the windows whose place is up
// to chance.
bool sameEntriesApartFrom(const std::vector<WindowEntry>& listed,
                          const std::vector<WindowEntry>& expected,
                          const std::vector<HWND>& placedByChance) {
    if (placedByChance.empty() || listed.size() != expected.size()) {
        return sameEntries(listed, expected);
    }
    for (const WindowEntry& entry : expected) {
        if (!containsEntry(listed, entry)) return false;
    }
    auto settled = [&](const std::vector<WindowEntry>& list) {
        std::vector<WindowEntry> kept;
        for (const WindowEntry& entry : list) {
            if (std::find(placedByChance.begin(), placedByChance.end(), entry.handle) ==
                placedByChance.end())
                kept.push_back(entry);
        }
        return kept;
    };
    return sameEntries(settled(listed), settled(expected));
}

std::string handleText(HWND handle) {
    std::ostringstream text;
    text << handle;
    return text.str();
}

std::string handlesText(const std::vector<HWND>& handles) {
    std::ostringstream text;
    for (size_t i = 0; i < handles.size(); ++i) text << (i == 0 ? "" : ", ") << handles[i];
    return text.str();
}

bool holdsWindow(const std::vector<WindowEntry>& list, HWND handle) {
    return std::any_of(list.begin(), list.end(),
                       [&](const WindowEntry& entry) { return entry.handle == handle; });
}

const TransitionRecord* recordTitled(const std::vector<TransitionRecord>& records,
                                     const std::string& title) {
    const auto found = std::find_if(records.begin(), records.end(), [&](const TransitionRecord& r) {
        return r.from.title == title;
    });
    return found == records.end() ? nullptr : &*found;
}

// The record a double press made or moved, if it did.
const TransitionRecord* movedRecord(const std::vector<TransitionRecord>& after,
                                    const std::vector<TransitionRecord>& before) {
    for (const TransitionRecord& record : after) {
        const TransitionRecord* old = recordTitled(before, record.from.title);
        if (old == nullptr || !sameEntry(old->to, record.to)) return &record;
    }
    return nullptr;
}

}  // namespace

void RandomScenario::cycles(int count) {
    for (int i = 0; i < count && failure_.empty(); ++i) checkedCycle();
}

// Between two cycles the other programs have taken the shows posted to them
// (ShowWindowAsync), as their threads do on their own time.
RandomScenario::CycleStart RandomScenario::observeCycleStart() const {
    sim::letProgramsAnswer();
    CycleStart start;
    start.foreground = GetForegroundWindow();
    start.zOrder = sim::zOrder();
    start.shownOwned = shownOwnedWindows(desktop_);
    start.listsOwner = loop_.listsOwner;
    start.origin = expectedOrigin(desktop_, start.foreground);
    start.lastRefreshedTitle = loop_.lastRefreshedTitle;
    start.lastSwitchTime = loop_.lastSwitchTime;
    start.switchDue = start.foreground != nullptr && sim::queuedMessages() == 0 &&
                      switchSignals.switchPending.load() == 1 &&
                      switchSignals.switchDeadline.load() < sim::now();
    start.listsFreshFor = loop_.listsFreshFor;
    start.chainActive = loop_.chainActive;
    start.snapshotOwner = loop_.snapshotOwner;
    start.snapshot = loop_.snapshot;
    start.presses = switchSignals.pressCount.load();
    start.walkthroughSteps = loop_.visited.size();
    return start;
}

void RandomScenario::checkedCycle() {
    forgetClosedWindows(desktop_);
    const CycleStart start = observeCycleStart();
    const ForegroundStart foregroundStart = observeForegroundStart();
    const std::vector<TransitionRecord> recordsBefore = loop_.transitions;
    runSwitchCycle(loop_);
    const bool dispatched = loop_.lastSwitchTime != start.lastSwitchTime;
    // A program's owned window arrives as the program, which may share the
    // title of the window refreshed last: its refresh changes whom the lists
    // are for.
    const bool refreshed =
        loop_.lastRefreshedTitle != start.lastRefreshedTitle ||
        (loop_.listsOwner != start.listsOwner && !listsMadeForASwitch(start, dispatched));
    ++tally_.cycles;
    tally_.dispatches += dispatched ? 1 : 0;
    tally_.refreshes += refreshed ? 1 : 0;
    if (dispatched) checkAfterDispatch();
    checkForegroundFate(foregroundStart, dispatched);
    if (dispatched) checkCorrections(start, recordsBefore);
    followChain(start, dispatched, recordsBefore);
    if (refreshed) checkRefresh(start, dispatched);
    if (listsMadeForASwitch(start, dispatched)) checkSwitchLists(start, dispatched, refreshed);
    tally_.learnedRecords += refreshed ? static_cast<long long>(loop_.transitions.size()) : 0;
    checkCandidates(lastRefreshForeground_, "some cycles after its refresh");
    checkSignals("after a cycle");
    checkLiveness(start, dispatched);
    checkWalkthrough();
    checkHandlesAndInput();
}

// A program whose window goes in the middle of the cycle may leave its
// owned window in front to stand for itself.
HWND RandomScenario::originOfCycle(const CycleStart& start) const {
    if (start.origin == start.foreground || loop_.listsOwner != start.foreground) {
        return start.origin;
    }
    const ScenarioWindow* origin = findWindow(desktop_, start.origin);
    const bool mayHaveGone = origin == nullptr || origin->vanishArmed || !isOpen(start.origin);
    return mayHaveGone ? start.foreground : start.origin;
}

void RandomScenario::checkAfterDispatch() {
    const int32_t presses = switchSignals.pressCount.load();
    const int pending = switchSignals.switchPending.load();
    if (presses != 0 || pending != 0) {
        fail("after a dispatch pressCount is " + std::to_string(presses) + " and switchPending " +
             std::to_string(pending));
    }
}

void RandomScenario::checkRefresh(const CycleStart& start, bool dispatched) {
    const HWND origin = originOfCycle(start);
    lastRefreshForeground_ = origin;
    checkListsMatchTheDesktop(start, origin, "the refresh for ");
    checkTransitions(start, dispatched);
}

// A window that goes in the middle of a cycle (it vanishes while asked, or
// its program ends once opened) hands the foreground on when it was in front,
// and the window that takes it rises to the top; a switch later in the same
// cycle may move windows again. Lists made in such a cycle hold the windows
// of the cycle's start in their order, but one of them may stand first.
bool RandomScenario::reorderedByAWindowThatWent(const CycleStart& start,
                                                const std::vector<WindowEntry>& listed) const {
    const std::vector<HWND> now = sim::zOrder();
    const bool someWent = std::any_of(start.zOrder.begin(), start.zOrder.end(), [&](HWND handle) {
        return std::find(now.begin(), now.end(), handle) == now.end();
    });
    if (!someWent || listed.empty()) return false;
    std::vector<WindowEntry> rest = expectedWindowList(desktop_, start.zOrder, start.shownOwned);
    const auto risen = std::find_if(rest.begin(), rest.end(), [&](const WindowEntry& entry) {
        return sameEntry(entry, listed.front());
    });
    if (risen == rest.end()) return false;
    rest.erase(risen);
    return std::equal(listed.begin() + 1, listed.end(), rest.begin(), rest.end(), sameEntry);
}

// Every listed window passed the filter and is on the current desktop, in
// z-order, with its title as read; the ranking holds each of them but the
// window the lists were made for, once.
void RandomScenario::checkListsMatchTheDesktop(const CycleStart& start, HWND owner,
                                               const std::string& what) {
    const std::vector<WindowEntry> listed = withoutVanishing(desktop_, loop_.windowList);
    const std::vector<WindowEntry> expected =
        expectedWindowList(desktop_, start.zOrder, start.shownOwned);
    if (!sameEntriesApartFrom(listed, expected, ownersPlacedByChance(desktop_)) &&
        !reorderedByAWindowThatWent(start, listed)) {
        fail(what + handleText(owner) + " listed " + describe(listed) +
             " where the desktop held the switchable windows " + describe(expected));
    }
    for (const WindowEntry& entry : loop_.windowList) {
        if (!entry.name.empty()) fail("a listed window has the name \"" + entry.name + "\"");
    }
    checkCandidates(owner, "right after its lists were made");
    for (const WindowEntry& candidate : loop_.candidateList) {
        if (!containsEntry(loop_.windowList, candidate)) {
            fail("candidate " + handleText(candidate.handle) + " is not a listed window");
        }
    }
    for (const WindowEntry& entry : loop_.windowList) {
        if (entry.handle != owner && !containsEntry(loop_.candidateList, entry)) {
            fail("listed window " + handleText(entry.handle) + " is not a candidate");
        }
    }
}

// The lists of a switch are made in the first cycle that finds it pending,
// and again in a later one only when another window has come to the front;
// the dispatch forgets them. Before the first refresh there are none.
bool RandomScenario::hiddenByItsProgram(HWND window) const {
    const ScenarioWindow* found = findWindow(desktop_, window);
    return found != nullptr && found->hidden;
}

bool RandomScenario::listsMadeForASwitch(const CycleStart& start, bool dispatched) const {
    if (loop_.listsOwner == nullptr || start.foreground == nullptr) return false;
    if (dispatched) return start.listsFreshFor != start.foreground;
    return loop_.listsFreshFor != nullptr && loop_.listsFreshFor != start.listsFreshFor;
}

// What a switch works on is no older than the press: its lists hold the
// windows of the desktop as the cycle that made them began, made for the
// window in front or, when that window is passed over, for the window of the
// last refresh; the snapshot of a chain under way holds the same windows.
void RandomScenario::checkSwitchLists(const CycleStart& start, bool dispatched, bool refreshed) {
    ++tally_.switchRefreshes;
    const HWND owner = loop_.listsOwner;
    // A program's window that goes in the middle of the cycle takes its owned
    // window in front with it, and may pass for switchable as it goes (asked
    // whether it is cloaked just as it goes, it counts as not cloaked): the
    // lists are then made for it, the program of the window in front, as the
    // window of the last refresh has gone too.
    const bool programThatWent = !isOpen(owner) && ownedBy(desktop_, start.foreground, owner);
    if (owner != originOfCycle(start) && owner != lastRefreshForeground_ && !programThatWent) {
        fail("the lists of a switch were made for " + handleText(owner) +
             ", neither the window in front nor that of the last refresh");
    }
    lastRefreshForeground_ = owner;
    checkListsMatchTheDesktop(start, owner, "the lists of a switch made for ");
    checkTransitions(start, dispatched);
    // A dispatch re-anchors the snapshot, and a refresh on a foreground change
    // may have taken a new one before the lists of the switch were made.
    if (!dispatched && loop_.chainActive && loop_.snapshotOwner != nullptr) {
        checkFreshSnapshot(start, !refreshed && loop_.snapshotOwner == start.snapshotOwner);
    }
}

// The snapshot holds every listed window but its owner, with its title as
// listed; the windows it held before keep their order.
void RandomScenario::checkFreshSnapshot(const CycleStart& start, bool sameChain) {
    const std::vector<WindowEntry>& snapshot = loop_.snapshot;
    size_t expectedSize = 0;
    for (const WindowEntry& entry : loop_.windowList) {
        if (entry.handle == loop_.snapshotOwner) continue;
        ++expectedSize;
        if (!containsEntry(snapshot, entry)) {
            fail("listed window " + handleText(entry.handle) +
                 " is missing from the snapshot of the chain: " + describe(snapshot));
        }
    }
    if (snapshot.size() != expectedSize) {
        fail("the snapshot of the chain holds windows that are not listed: " + describe(snapshot));
    }
    if (!sameChain) return;
    size_t next = 0;
    for (const WindowEntry& entry : snapshot) {
        const auto old =
            std::find_if(start.snapshot.begin(), start.snapshot.end(),
                         [&](const WindowEntry& e) { return e.handle == entry.handle; });
        if (old == start.snapshot.end()) continue;
        const size_t place = static_cast<size_t>(old - start.snapshot.begin());
        if (place < next) {
            fail("the snapshot of the chain changed the order of its windows: " +
                 describe(start.snapshot) + " became " + describe(snapshot));
        }
        next = place + 1;
    }
}

void RandomScenario::checkCandidates(HWND refreshForeground, const char* when) {
    const std::vector<WindowEntry>& candidates = loop_.candidateList;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (candidates[i].handle == refreshForeground) {
            fail(std::string("candidateList holds the window in front of its refresh, ") + when +
                 ": " + describe(candidates));
        }
        for (size_t j = i + 1; j < candidates.size(); ++j) {
            if (sameEntry(candidates[i], candidates[j])) {
                fail(std::string("candidateList holds an entry twice, ") + when + ": " +
                     describe(candidates));
            }
        }
    }
}

// A refresh forgets what was learned for windows closed before it. A window
// may close during the refresh after its record was kept, and a dispatch in
// the same cycle may add a record after the refresh: neither counts.
void RandomScenario::checkTransitions(const CycleStart& start, bool dispatched) {
    const std::vector<TransitionRecord>& records = loop_.transitions;
    const size_t checked = dispatched && !records.empty() ? records.size() - 1 : records.size();
    for (size_t i = 0; i < checked; ++i) {
        if (!contains(start.zOrder, records[i].from.handle)) {
            fail("a learned record of the closed window " + handleText(records[i].from.handle) +
                 " survived a refresh");
        }
    }
}

// A record made or moved by a double press is learned for a window, from the
// candidates of a press or a refresh: the snapshot is never empty while three
// or more windows are listed. It names a window the user can be
// taken to: one open when the cycle began, neither the window the switching
// started from nor the one in front. It names none only when no other window
// of the snapshot is open (one may close in the middle of the cycle).
void RandomScenario::checkCorrections(const CycleStart& start,
                                      const std::vector<TransitionRecord>& before) {
    for (const TransitionRecord& record : loop_.transitions) {
        // One record per title; a refresh in the same cycle may drop others.
        const auto old = std::find_if(before.begin(), before.end(), [&](const TransitionRecord& r) {
            return r.from.title == record.from.title;
        });
        if (old != before.end() && sameEntry(old->to, record.to)) continue;
        ++tally_.corrections;
        if (record.from.handle == nullptr) fail("a double press made a record for no window");
        if (loop_.snapshot.empty()) {
            fail("a double press corrected against an empty snapshot while " +
                 std::to_string(loop_.windowList.size()) + " windows were listed");
        }
        const HWND to = record.to.handle;
        // Naming none is judged below: a double press from the desktop has
        // no snapshot owner, and none is not that owner.
        if (to != nullptr && (to == loop_.snapshotOwner || to == start.origin)) {
            fail("a double press learned " + handleText(to) +
                 ", the window it started from or the one in front");
        }
        if (to != nullptr && !contains(start.zOrder, to)) {
            fail("a double press learned " + handleText(to) + ", a window already closed");
        }
        if (to != nullptr) continue;
        for (const WindowEntry& entry : loop_.snapshot) {
            if (entry.handle != loop_.snapshotOwner && entry.handle != start.origin &&
                isOpen(entry.handle) && !hiddenByItsProgram(entry.handle)) {
                fail("a double press learned no successor while " + handleText(entry.handle) +
                     " of its snapshot was open");
            }
        }
    }
}

// Within one chain of corrections no window comes forward a second time
// before every other window the chain can walk to has come forward once,
// whatever the window the switching started from calls itself meanwhile.
// Windows that close or leave the list, and windows new to it, are aside;
// the window in front is forward already. A chain begins at a single press
// with three or more listed windows (a walkthrough step is one) and ends
// when the user reaches a window by other means.
void RandomScenario::followChain(const CycleStart& start, bool dispatched,
                                 const std::vector<TransitionRecord>& before) {
    const bool walks = dispatched && loop_.windowList.size() >= 3;
    const bool walkthroughStep = loop_.visited.size() > start.walkthroughSteps;
    if (walks && (start.presses == 1 || walkthroughStep)) {
        beginChain();
    } else if (walks && start.presses == 2 && chain_.origin != nullptr) {
        const TransitionRecord* moved = movedRecord(loop_.transitions, before);
        if (moved != nullptr && moved->to.handle != nullptr) checkChainStep(start, *moved, before);
    }
    if (!loop_.chainActive) chain_ = ChainWalk{};
    auto aside = [&](HWND window) {
        return !isOpen(window) || hiddenByItsProgram(window) ||
               !holdsWindow(loop_.snapshot, window);
    };
    chain_.walkable.erase(std::remove_if(chain_.walkable.begin(), chain_.walkable.end(), aside),
                          chain_.walkable.end());
}

void RandomScenario::beginChain() {
    chain_ = ChainWalk{};
    chain_.origin = loop_.snapshotOwner;
    if (const ScenarioWindow* origin = findWindow(desktop_, chain_.origin)) {
        chain_.originTitle = origin->title;
    }
    for (const WindowEntry& entry : loop_.snapshot) {
        if (entry.handle != chain_.origin) chain_.walkable.push_back(entry.handle);
    }
    const HWND front = expectedOrigin(desktop_, GetForegroundWindow());
    if (front != chain_.origin) chain_.forward.push_back(front);
}

// A correction steps on from the window the walk stood on. When that window
// has left the list, or the record it walks has gone with its window and is
// made anew, the walk starts again from the first window: a new round.
void RandomScenario::checkChainStep(const CycleStart& start, const TransitionRecord& moved,
                                    const std::vector<TransitionRecord>& before) {
    ++tally_.chainSteps;
    const ScenarioWindow* origin = findWindow(desktop_, chain_.origin);
    if (origin != nullptr && origin->title != chain_.originTitle) ++tally_.retitledChainSteps;
    const HWND target = moved.to.handle;
    const TransitionRecord* old = recordTitled(before, moved.from.title);
    // A record under the same title made for another window (one that shares
    // the title and closed meanwhile, its record forgotten) is a new record;
    // so is one whose own window had closed when the cycle began, when the
    // refresh of this cycle forgot it before the correction made it anew.
    const bool forgottenThisCycle =
        old != nullptr && loop_.listsMadeThisCycle && !contains(start.zOrder, old->from.handle);
    const bool placeLost = old != nullptr ? old->from.handle != moved.from.handle ||
                                                !holdsWindow(loop_.snapshot, old->to.handle) ||
                                                forgottenThisCycle
                                          : moved.from.title == chain_.recordTitle;
    chain_.recordTitle = moved.from.title;
    if (placeLost && !chain_.corrected.empty()) {
        chain_.forward.clear();
        chain_.corrected.clear();
    } else if (contains(chain_.corrected, target)) {
        for (HWND window : chain_.walkable) {
            if (window == target || window == start.origin || contains(chain_.forward, window))
                continue;
            // Closed, hidden or gone from the list before this correction: aside.
            if (!isOpen(window) || hiddenByItsProgram(window) ||
                !holdsWindow(loop_.snapshot, window))
                continue;
            fail("within one chain of corrections from " + handleText(chain_.origin) + ", " +
                 handleText(target) + " came forward a second time before " + handleText(window) +
                 " came forward at all; the corrections brought " + handlesText(chain_.corrected) +
                 ", then " + handleText(target));
            return;
        }
        chain_.forward.clear();
        chain_.corrected.clear();
    } else if (!contains(chain_.forward, start.origin)) {
        // The window the user stood on when this correction came (one the
        // user reached meanwhile without ending the chain: an empty title)
        // has come forward in this round; the walk passes over it.
        chain_.forward.push_back(start.origin);
    }
    chain_.forward.push_back(target);
    chain_.corrected.push_back(target);
}

// Stuck: presses counted while no switch is pending, after which every
// Alt+Tab would be swallowed without a switch.
void RandomScenario::checkSignals(const char* when) {
    const int32_t presses = switchSignals.pressCount.load();
    const int pending = switchSignals.switchPending.load();
    if (presses < 0 || presses > 2) {
        fail(std::string("pressCount is ") + std::to_string(presses) + " " + when);
    }
    if (presses > 0 && pending == 0) {
        fail(std::string("pressCount is ") + std::to_string(presses) + " with switchPending 0 " +
             when);
    }
}

// A switch that is due with a window in front and an empty queue goes out
// within a few cycles (a foreground change may restart a cycle first).
void RandomScenario::checkLiveness(const CycleStart& start, bool dispatched) {
    stalledCycles_ = start.switchDue && !dispatched ? stalledCycles_ + 1 : 0;
    if (stalledCycles_ > kMostCyclesADueSwitchMayWait) {
        fail("a due switch waited " + std::to_string(stalledCycles_) + " cycles");
    }
}

// The walkthrough switches from every window once, then stops.
void RandomScenario::checkWalkthrough() {
    const std::vector<HWND>& visited = loop_.visited;
    for (size_t i = 0; i < visited.size(); ++i) {
        if (std::find(visited.begin() + static_cast<std::ptrdiff_t>(i) + 1, visited.end(),
                      visited[i]) != visited.end()) {
            fail("the walkthrough switched from " + handleText(visited[i]) + " twice");
        }
    }
}

void RandomScenario::checkHandlesAndInput() {
    if (sim::openProcessHandles() != 0) {
        fail(std::to_string(sim::openProcessHandles()) + " process handles left open");
    }
    if (sim::inputAttached()) fail("the main thread's input is left attached");
    if (sim::callsOnReleasedManagers() != 0) fail("a released desktop manager was called");
    if (sim::desktopManagersHeld() > 1) {
        fail(std::to_string(sim::desktopManagersHeld()) + " desktop managers held at once");
    }
}

void RandomScenario::checkPromptsShownOnce() {
    int notices = 0;
    int idlePrompts = 0;
    for (const sim::MessageBoxRecord& box : sim::messageBoxes()) {
        if (box.flags == kNoticeFlags) ++notices;
        if (box.flags == kIdlePromptFlags) ++idlePrompts;
    }
    if (notices > 1) fail("the non-demo notice came " + std::to_string(notices) + " times");
    if (idlePrompts > 2) fail("the idle prompts came " + std::to_string(idlePrompts) + " boxes");
}
