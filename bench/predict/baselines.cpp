#include "bench/predict/baselines.h"

#include <map>
#include <utility>

#include "bench/predict/recency.h"

namespace {

constexpr double kProgramWaitSeconds = 0.35;

// How often each window followed each other window, over every switch.
using SuccessorCounts = std::map<std::pair<int, int>, int>;

SuccessorCounts countSuccessors(const Trace& trace) {
    SuccessorCounts counts;
    RecencyList list;
    for (const TraceEvent& event : trace.events) {
        if (event.kind == EventKind::Retitle) continue;  // order by use, not by name
        if (event.kind == EventKind::Close) {
            forget(list, event.window);
            continue;
        }
        if (needsSwitch(list, event)) ++counts[{frontOf(list), event.window}];
        bringToFront(list, event.window);
    }
    return counts;
}

// The oracle's offers from the window in front: by count, ties in recency order.
std::vector<int> oracleOrder(const SuccessorCounts& counts, const RecencyList& list) {
    const int from = frontOf(list);
    std::vector<int> order(list.begin() + 1, list.end());
    auto countOf = [&](int to) {
        auto found = counts.find({from, to});
        return found == counts.end() ? 0 : found->second;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return countOf(a) > countOf(b); });
    return order;
}

double waitAfter(int presses, const UserModel& user) {
    const double gap = presses == 2 ? user.secondTabGapNs / 1e9 : 0.0;
    return std::max(0.0, kProgramWaitSeconds - gap);
}

}  // namespace

Outcomes replayMostRecentlyUsed(const Trace& trace, AltTabReading reading) {
    return walkTrace(
        trace, [&](const RecencyList& list, const TraceEvent& event, SwitchOutcome& outcome) {
            const int k =
                static_cast<int>(std::find(list.begin(), list.end(), event.window) - list.begin());
            outcome.firstPick = list.size() > 1 ? list[1] : -1;
            outcome.firstPressHit = k == 1;
            outcome.reached = true;
            outcome.tabs = k;
            outcome.gestures = 1;
            outcome.keystrokes = 1 + k;
            outcome.listLooks = reading == AltTabReading::LookingAtList && k >= 2 ? 1 : 0;
        });
}

Outcomes replayHindsightOracle(const Trace& trace, const UserModel& user) {
    const SuccessorCounts counts = countSuccessors(trace);
    return walkTrace(
        trace, [&](const RecencyList& list, const TraceEvent& event, SwitchOutcome& outcome) {
            const std::vector<int> order = oracleOrder(counts, list);
            outcome.firstPick = order.empty() ? -1 : order[0];
            for (size_t offer = 0; offer < order.size() && offer <= kMostCorrections; ++offer) {
                const int presses = offer == 0 ? 1 : 2;
                outcome.gestures += 1;
                outcome.tabs += presses;
                outcome.keystrokes += 1 + presses;
                outcome.waitSeconds += waitAfter(presses, user);
                if (order[offer] == event.window) {
                    outcome.reached = true;
                    break;
                }
                outcome.wrongWindows += 1;
            }
            outcome.firstPressHit = outcome.reached && outcome.gestures == 1;
            if (!outcome.reached) {
                outcome.keystrokes += 1;  // the click on the target
                outcome.endedByMouse = true;
            }
        });
}
