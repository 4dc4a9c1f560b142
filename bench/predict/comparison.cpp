#include "bench/predict/comparison.h"

#include "bench/predict/baselines.h"
#include "bench/predict/replay.h"

Comparison compareSwitchers(const Trace& trace, const UserModel& user) {
    const Outcomes recent = replayMostRecentlyUsed(trace);
    Comparison comparison;
    comparison.program = tallyOf(replayThroughProgram(trace, user), recent);
    comparison.recent = tallyOf(recent, recent);
    comparison.recentLooking =
        tallyOf(replayMostRecentlyUsed(trace, AltTabReading::LookingAtList), recent);
    comparison.oracle = tallyOf(replayHindsightOracle(trace, user), recent);
    return comparison;
}

void add(Comparison& sum, const Comparison& more) {
    add(sum.program, more.program);
    add(sum.recent, more.recent);
    add(sum.recentLooking, more.recentLooking);
    add(sum.oracle, more.oracle);
}
