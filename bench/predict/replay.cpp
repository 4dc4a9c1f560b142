// How the user and the loop share the virtual clock. Between switches the
// loop has nothing to do but poll, so the clock jumps over the gap; a key
// comes at a random moment of the loop's 100 ms pause, as it would for a
// person; from the first Tab on, the loop runs cycle by cycle until the
// switch has landed and the loop has noticed the window that came forward.
#include "bench/predict/replay.h"

#include <algorithm>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/predict/recency.h"
#include "engine/switch_loop.h"
#include "hook/switch_signals.h"
#include "platform/host/simulated_desktop.h"
#include "support/captured_output.h"
#include "support/demo_app_paths.h"
#include "support/desktop_test.h"

namespace {

constexpr int64_t kPollNs = kIdlePauseMs * 1'000'000LL;
constexpr int64_t kLookNs = static_cast<int64_t>(kLookSeconds * 1e9);
constexpr int kMostCyclesPerStep = 1000;

std::wstring widen(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

std::wstring imagePathOf(const std::string& app) {
    if (app == "notepad") return kNotepadPath;
    if (app == "mspaint") return kPaintPath;
    if (app == "explorer") return kExplorerPath;
    return L"C:\\Program Files\\" + widen(app) + L"\\" + widen(app) + L".exe";
}

struct Replay {
    const Trace* trace = nullptr;
    const UserModel* user = nullptr;
    SwitchLoopState loop;
    std::mt19937_64 random;
    std::map<std::string, DWORD> processOfApp;
    std::map<int, HWND> handleOf;  // open windows, by trace index
    std::map<HWND, int> indexOf;
    RecencyList recency;
    int64_t start = 0;  // clock reading at the trace's time 0
    int64_t lastDispatch = 0;
    bool loopRunning = false;
    size_t eventAt = 0;               // the event replayed in turn
    size_t nextRetitle = 0;           // no title change before it is still to be made
    std::vector<bool> retitledEarly;  // made while the user was busy switching
};

bool loopIsIdle(const Replay& replay) {
    return switchSignals.switchPending.load() == 0 &&
           GetForegroundWindow() == replay.loop.lastSeenForeground && sim::queuedMessages() == 0;
}

void cycle(Replay& replay) {
    const bool pending = switchSignals.switchPending.load() != 0;
    runSwitchCycle(replay.loop);
    if (pending && switchSignals.switchPending.load() == 0) replay.lastDispatch = sim::now();
}

// Runs the loop until the clock reaches t. While the loop only polls, the
// clock jumps to the start of the pause in which t falls, at a random point.
void runLoopUntil(Replay& replay, int64_t t) {
    for (int i = 0; i < kMostCyclesPerStep && sim::now() < t; ++i) {
        if (loopIsIdle(replay)) {
            const int64_t pauseStart =
                t - static_cast<int64_t>(replay.random() % static_cast<uint64_t>(kPollNs));
            if (pauseStart > sim::now()) sim::advance(pauseStart - sim::now());
        }
        cycle(replay);
    }
}

void retitle(Replay& replay, size_t at) {
    const TraceEvent& event = replay.trace->events[at];
    sim::setTitle(replay.handleOf.at(event.window), widen(event.title));
}

// Windows retitle themselves on their own time, whether or not the user is
// busy switching: every title change due by the clock reading t is made, for
// the windows the replay has opened; the rest are made in their turn.
void retitleUntil(Replay& replay, int64_t t) {
    const std::vector<TraceEvent>& events = replay.trace->events;
    size_t& next = replay.nextRetitle;
    next = std::max(next, replay.eventAt + 1);
    while (next < events.size() && replay.retitledEarly[next]) ++next;
    for (size_t i = next; i < events.size() && replay.start + events[i].timeNs <= t; ++i) {
        const TraceEvent& event = events[i];
        if (event.kind != EventKind::Retitle || replay.retitledEarly[i]) continue;
        if (replay.handleOf.count(event.window) == 0) continue;
        retitle(replay, i);
        replay.retitledEarly[i] = true;
    }
}

// A key at t, which the loop's last pause has run past: the hook sees the
// clock as it was at that moment.
void keyAt(int64_t t, DWORD key, bool down) {
    const int64_t late = sim::now() - t;
    sim::advance(-late);
    sim::pressKey(key, down);
    sim::advance(late);
}

// Cycles until no switch is pending and the loop has seen the front window.
void letLoopSettle(Replay& replay) {
    for (int i = 0; i < kMostCyclesPerStep && !loopIsIdle(replay); ++i) cycle(replay);
}

void noteFront(Replay& replay, HWND window) {
    sim::clickWindow(window);
    bringToFront(replay.recency, replay.indexOf[window]);
    if (replay.loopRunning) letLoopSettle(replay);
}

void startLoop(Replay& replay) {
    setUpSwitchLoop(replay.loop, nullptr);
    if (!hookThreadReady()) throw std::runtime_error("the hook thread did not install its hook");
    replay.loopRunning = true;
    letLoopSettle(replay);
}

void openWindow(Replay& replay, int index) {
    const TraceWindow& window = replay.trace->windows[index];
    auto process = replay.processOfApp.find(window.app);
    if (process == replay.processOfApp.end()) {
        process =
            replay.processOfApp.emplace(window.app, sim::addProcess(imagePathOf(window.app))).first;
    }
    sim::WindowSpec desc;
    desc.title = widen(window.title);
    desc.processId = process->second;
    const HWND handle = sim::addWindow(desc);
    replay.handleOf[index] = handle;
    replay.indexOf[handle] = index;
    noteFront(replay, handle);
}

// The window closes and the system brings forward the most recent other one.
void closeWindow(Replay& replay, int index) {
    sim::destroyWindow(replay.handleOf[index]);
    replay.indexOf.erase(replay.handleOf[index]);
    replay.handleOf.erase(index);
    forget(replay.recency, index);
    if (!replay.recency.empty()) noteFront(replay, replay.handleOf[replay.recency.front()]);
}

// Alt held, one or two Tabs, Alt released; returns the clock at the last key.
int64_t gesture(Replay& replay, int64_t t, int presses) {
    replay.lastDispatch = 0;
    runLoopUntil(replay, t);
    retitleUntil(replay, t);
    keyAt(t, VK_MENU, true);
    keyAt(t, VK_TAB, true);
    keyAt(t, VK_TAB, false);
    if (presses == 2) {
        t += replay.user->secondTabGapNs;
        runLoopUntil(replay, t);
        retitleUntil(replay, t);
        keyAt(t, VK_TAB, true);
        keyAt(t, VK_TAB, false);
    }
    keyAt(t, VK_MENU, false);
    letLoopSettle(replay);
    return t;
}

// Single press, then corrections, then the mouse.
void switchByKeyboard(Replay& replay, int target, int64_t t, SwitchOutcome& outcome) {
    const HWND wanted = replay.handleOf[target];
    HWND front = GetForegroundWindow();
    for (int presses = 1; outcome.gestures <= kMostCorrections; presses = 2) {
        const size_t recordsBefore = replay.loop.transitions.size();
        const int64_t lastKey = gesture(replay, t, presses);
        outcome.recordsMade += replay.loop.transitions.size() > recordsBefore;
        outcome.gestures += 1;
        outcome.tabs += presses;
        outcome.keystrokes += 1 + presses;
        if (replay.lastDispatch > lastKey)
            outcome.waitSeconds += (replay.lastDispatch - lastKey) / 1e9;
        const HWND before = front;
        front = GetForegroundWindow();
        if (outcome.gestures == 1 && front != before)
            outcome.firstPick = replay.indexOf.count(front) ? replay.indexOf[front] : -1;
        if (front == wanted) {
            outcome.reached = true;
            outcome.firstPressHit = outcome.gestures == 1;
            return;
        }
        outcome.wrongWindows += 1;
        outcome.stillGestures += front == before;
        t = sim::now() + kLookNs;
    }
    outcome.keystrokes += 1;  // the click on the target
    outcome.endedByMouse = true;
    noteFront(replay, wanted);
}

void intendedSwitch(Replay& replay, const TraceEvent& event, Outcomes& outcomes) {
    SwitchOutcome outcome;
    outcome.byKeyboard = event.kind == EventKind::AltTab;
    outcome.origin = frontOf(replay.recency);
    outcome.sinceTaskChange = event.sinceTaskChange;
    const int64_t t = std::max(sim::now(), replay.start + event.timeNs);
    if (outcome.byKeyboard) {
        switchByKeyboard(replay, event.window, t, outcome);
        bringToFront(replay.recency, event.window);
        outcome.recordsKept = static_cast<int>(replay.loop.transitions.size());
    } else {
        runLoopUntil(replay, t);
        noteFront(replay, replay.handleOf[event.window]);
    }
    outcomes.push_back(outcome);
}

void replayEvent(Replay& replay, const TraceEvent& event, Outcomes& outcomes) {
    if (event.kind == EventKind::Retitle) {
        if (!replay.retitledEarly[replay.eventAt]) retitle(replay, replay.eventAt);
    } else if (event.kind == EventKind::Open) {
        if (replay.loopRunning) runLoopUntil(replay, replay.start + event.timeNs);
        openWindow(replay, event.window);
    } else if (event.kind == EventKind::Close) {
        if (replay.loopRunning) runLoopUntil(replay, replay.start + event.timeNs);
        closeWindow(replay, event.window);
    } else if (needsSwitch(replay.recency, event)) {
        if (!replay.loopRunning) startLoop(replay);
        intendedSwitch(replay, event, outcomes);
    }
}

}  // namespace

Outcomes replayThroughProgram(const Trace& trace, const UserModel& user) {
    CapturedOutput quiet;  // the loop's diagnostic lines are not the benchmark's output
    sim::reset();
    resetSwitchSignals();
    Replay replay;
    replay.trace = &trace;
    replay.user = &user;
    replay.random.seed(user.seed);
    replay.start = sim::now();
    replay.retitledEarly.assign(trace.events.size(), false);
    Outcomes outcomes;
    for (replay.eventAt = 0; replay.eventAt < trace.events.size(); ++replay.eventAt)
        replayEvent(replay, trace.events[replay.eventAt], outcomes);
    sim::reset();
    resetSwitchSignals();
    return outcomes;
}
