// The open windows, most recently used first: what the system's own Alt+Tab
// shows, and which window comes forward when the one in front closes. Every
// switcher ends each switch with its target in front, so one list serves all.
#pragma once

#include <algorithm>
#include <vector>

#include "bench/predict/outcome.h"
#include "bench/predict/trace.h"

using RecencyList = std::vector<int>;  // trace window indexes, front first

inline void bringToFront(RecencyList& list, int window) {
    list.erase(std::remove(list.begin(), list.end(), window), list.end());
    list.insert(list.begin(), window);
}

inline void forget(RecencyList& list, int window) {
    list.erase(std::remove(list.begin(), list.end(), window), list.end());
}

inline int frontOf(const RecencyList& list) {
    return list.empty() ? -1 : list.front();
}

inline bool isSwitch(const TraceEvent& event) {
    return event.kind == EventKind::AltTab || event.kind == EventKind::Mouse;
}

// A switch to the window already in front needs nothing and is not scored.
inline bool needsSwitch(const RecencyList& list, const TraceEvent& event) {
    return isSwitch(event) && frontOf(list) != event.window;
}

// Walks the trace: opens, closes and switches update the list; each switch
// that needs doing is handed to score with the list as it was before it.
template <typename Score>
Outcomes walkTrace(const Trace& trace, Score score) {
    Outcomes outcomes;
    RecencyList list;
    for (const TraceEvent& event : trace.events) {
        if (event.kind == EventKind::Retitle) continue;  // order by use, not by name
        if (event.kind == EventKind::Close) {
            forget(list, event.window);
            continue;
        }
        if (event.kind == EventKind::Open || !needsSwitch(list, event)) {
            bringToFront(list, event.window);
            continue;
        }
        SwitchOutcome outcome;
        outcome.byKeyboard = event.kind == EventKind::AltTab;
        outcome.origin = frontOf(list);
        outcome.sinceTaskChange = event.sinceTaskChange;
        if (outcome.byKeyboard) score(list, event, outcome);
        outcomes.push_back(outcome);
        bringToFront(list, event.window);
    }
    return outcomes;
}
