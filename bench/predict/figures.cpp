#include "bench/predict/figures.h"

#include <cstddef>
#include <map>

namespace {

void tallyStability(const SwitchOutcome& outcome, std::map<int, int>& lastPick, Tally& tally) {
    auto before = lastPick.find(outcome.origin);
    if (before != lastPick.end()) {
        tally.returns += 1;
        tally.changedPicks += before->second != outcome.firstPick;
    }
    lastPick[outcome.origin] = outcome.firstPick;
}

}  // namespace

Tally tallyOf(const Outcomes& outcomes, const Outcomes& recent) {
    Tally tally;
    std::map<int, int> lastPick;
    for (size_t i = 0; i < outcomes.size(); ++i) {
        const SwitchOutcome& outcome = outcomes[i];
        if (!outcome.byKeyboard) continue;
        tally.switches += 1;
        tally.firstPressHits += outcome.firstPressHit;
        tally.tabs += outcome.tabs;
        tally.gestures += outcome.gestures;
        tally.notReached += !outcome.reached;
        tally.wrongWindows += outcome.wrongWindows;
        tally.stillGestures += outcome.stillGestures;
        tally.seconds += outcome.seconds();
        tally.recordsKept += outcome.recordsKept;
        tally.recordsMade += outcome.recordsMade;
        if (i < recent.size() && recent[i].firstPressHit && !outcome.firstPressHit)
            tally.regrets += 1;
        tallyStability(outcome, lastPick, tally);
        if (outcome.sinceTaskChange >= 1 && outcome.sinceTaskChange <= kLearningSpan) {
            tally.learningSwitches[outcome.sinceTaskChange] += 1;
            tally.learningHits[outcome.sinceTaskChange] += outcome.firstPressHit;
        }
    }
    return tally;
}

void add(Tally& sum, const Tally& more) {
    sum.switches += more.switches;
    sum.firstPressHits += more.firstPressHits;
    sum.tabs += more.tabs;
    sum.gestures += more.gestures;
    sum.notReached += more.notReached;
    sum.wrongWindows += more.wrongWindows;
    sum.stillGestures += more.stillGestures;
    sum.seconds += more.seconds;
    sum.regrets += more.regrets;
    sum.returns += more.returns;
    sum.changedPicks += more.changedPicks;
    sum.recordsKept += more.recordsKept;
    sum.recordsMade += more.recordsMade;
    for (int i = 0; i <= kLearningSpan; ++i) {
        sum.learningSwitches[i] += more.learningSwitches[i];
        sum.learningHits[i] += more.learningHits[i];
    }
}

double percent(long long part, long long whole) {
    return whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

double perSwitch(double total, long long switches) {
    return switches == 0 ? 0.0 : total / static_cast<double>(switches);
}

double learningHitPercent(const Tally& tally, int switchNumber) {
    return percent(tally.learningHits[switchNumber], tally.learningSwitches[switchNumber]);
}
