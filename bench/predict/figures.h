// The figures of one switcher over one or more replays, and their sums.
#pragma once

#include <array>

#include "bench/predict/outcome.h"

constexpr int kLearningSpan = 30;  // switches after a task change that the curve follows

// Raw counts, so that replays add up before any rate is taken.
struct Tally {
    long long switches = 0;  // by keyboard; mouse switches are the same for every switcher
    long long firstPressHits = 0;
    long long tabs = 0;
    long long gestures = 0;
    long long notReached = 0;
    long long wrongWindows = 0;
    long long stillGestures = 0;
    double seconds = 0;
    long long regrets = 0;       // the system's first press was right, this one's was not
    long long returns = 0;       // keyboard switches from a window left that way before
    long long changedPicks = 0;  // ... whose first-press pick differs from the last time
    long long recordsKept = 0;   // summed over the switches
    long long recordsMade = 0;   // corrections that began a record
    std::array<long long, kLearningSpan + 1> learningSwitches{};
    std::array<long long, kLearningSpan + 1> learningHits{};
};

// recent: the same trace under the system's Alt+Tab, for the regret.
Tally tallyOf(const Outcomes& outcomes, const Outcomes& recent);
void add(Tally& sum, const Tally& more);

double percent(long long part, long long whole);
double perSwitch(double total, long long switches);
double learningHitPercent(const Tally& tally, int switchNumber);
