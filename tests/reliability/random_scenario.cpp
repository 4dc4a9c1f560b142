// The episode: a fresh desktop, the loop started on it, then random steps.
#include "reliability/random_scenario.h"

#include "app/purchase_prompts.h"

#include <algorithm>
#include <sstream>

namespace {

constexpr size_t kRecentActionsKept = 16;

}  // namespace

uint64_t episodeSeed(int shard, int episode) {
    return 0x7E1A'0000'0000ULL + static_cast<uint64_t>(shard) * 1'000'003ULL +
           static_cast<uint64_t>(episode);
}

RandomScenario::RandomScenario(uint64_t seed, sim::ForegroundPolicy rules)
    : seed_(seed), rules_(rules), policy_(rules), random_(seed) {}

bool RandomScenario::chance(double probability) {
    return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < probability;
}

int RandomScenario::below(int bound) {
    return bound <= 1 ? 0 : std::uniform_int_distribution<int>(0, bound - 1)(random_);
}

int RandomScenario::between(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random_);
}

std::string RandomScenario::run(int steps) {
    sim::reset();
    resetSwitchSignals();
    sim::answerMessageBoxes([this](const sim::MessageBoxRecord& box) { return answerBox(box); });
    setForegroundPolicy(rules_);
    buildDesktop();
    if (!startLoop()) return failure_;
    checkedCycle();
    for (stepNumber_ = 1; stepNumber_ <= steps && failure_.empty(); ++stepNumber_) {
        step();
        output_.clear();
    }
    if (failure_.empty()) checkPromptsShownOnce();
    tally_.boxes = static_cast<long long>(sim::messageBoxes().size());
    return failure_;
}

// Promotional questions get a Yes now and then; a Yes opens a web page.
int RandomScenario::answerBox(const sim::MessageBoxRecord& box) {
    if ((box.flags & 0xF) == MB_YESNO) return chance(0.3) ? IDYES : IDNO;
    return IDOK;
}

void RandomScenario::buildDesktop() {
    desktop_.managerAvailable = !chance(0.1);
    sim::setDesktopManagerAvailable(desktop_.managerAvailable);
    openDesktopFurniture();
    const int windows = between(2, 8);
    for (int i = 0; i < windows; ++i) openWindow();
    if (ScenarioWindow* front = someVisibleWindow()) userClicks(front->handle);
}

// Set-up of the loop; the hook thread installs its hook on its own time.
bool RandomScenario::startLoop() {
    setUpSwitchLoop(loop_, showIdlePrompts);
    if (hookThreadReady()) return true;
    fail("the hook thread did not get its hook in place");
    return false;
}

// How often each action comes, out of 100.
const std::vector<RandomScenario::WeightedAction>& RandomScenario::actions() {
    static const std::vector<WeightedAction> table = {
        {7, &RandomScenario::openWindow},
        {2, &RandomScenario::openWindowWithTheFrontTitle},
        {3, &RandomScenario::openWindowBehind},
        {7, &RandomScenario::closeWindow},
        {3, &RandomScenario::closeLearnedSuccessor},
        {5, &RandomScenario::minimiseWindow},
        {5, &RandomScenario::restoreWindow},
        {5, &RandomScenario::retitleWindow},
        {4, &RandomScenario::retitleListedWindow},
        {3, &RandomScenario::moveWindowToOtherDesktop},
        {2, &RandomScenario::switchVirtualDesktop},
        {11, &RandomScenario::clickSomeWindow},
        {9, &RandomScenario::altTab},
        {5, &RandomScenario::changeWindowsThenAltTab},
        {2, &RandomScenario::rolledAltTab},
        {1, &RandomScenario::holdAltTab},
        {6, &RandomScenario::altTabTab},
        {3, &RandomScenario::altTabWaitTab},
        {2, &RandomScenario::typeTabWithoutAlt},
        {3, &RandomScenario::requestDemoOrder},
        {5, &RandomScenario::letTimePass},
        {9, &RandomScenario::injectFault},
        {2, &RandomScenario::endSomeProcess},
        {1, &RandomScenario::lockWorkstation},
        {1, &RandomScenario::sleepAndResume},
        {1, &RandomScenario::postMessagesToTheLoop},
        {1, &RandomScenario::openDesktopFurniture},
        {2, &RandomScenario::restartExplorer},
        {2, &RandomScenario::programStopsAnswering},
        {2, &RandomScenario::lockForegroundWhileASwitchIsDue},
        {4, &RandomScenario::openDialog},
        {3, &RandomScenario::closeSomeDialog},
        {3, &RandomScenario::hideOrShowWindow},
    };
    return table;
}

void RandomScenario::step() {
    // The weights need not add up to any round figure: every action is drawn
    // in proportion to its weight, the last one included.
    static const int total = [] {
        int sum = 0;
        for (const WeightedAction& action : actions()) sum += action.weight;
        return sum;
    }();
    int roll = below(total);
    for (const WeightedAction& action : actions()) {
        roll -= action.weight;
        if (roll < 0) {
            (this->*action.act)();
            break;
        }
    }
    if (failure_.empty()) cycles(between(1, 3));
}

void RandomScenario::note(const std::string& action) {
    std::ostringstream line;
    line << "step " << stepNumber_ << " at " << sim::now() / 1'000'000 << " ms: " << action;
    recentActions_.push_back(line.str());
    if (recentActions_.size() > kRecentActionsKept) recentActions_.pop_front();
}

// The first broken invariant ends the episode; later ones would only echo it.
void RandomScenario::fail(const std::string& invariant) {
    if (!failure_.empty()) return;
    std::ostringstream text;
    text << "seed " << seed_ << ", step " << stepNumber_ << ": " << invariant << "\nlast actions:";
    for (const std::string& action : recentActions_) text << "\n  " << action;
    text << "\nreplay: VELMORA_RANDOM_RULES=" << rulesName(rules_)
         << " VELMORA_RANDOM_SEED=" << seed_ << " VELMORA_RANDOM_STEPS=" << std::max(stepNumber_, 1)
         << " reliability_tests";
    failure_ = text.str();
}
