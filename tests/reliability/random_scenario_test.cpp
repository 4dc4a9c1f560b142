// Random use of the desktop with faults, run through the real switch loop.
//
// VELMORA_RANDOM_STEPS: steps in all (default set by the build: 1,000,000 in
// the plain host preset, 100,000 under the sanitizers), split evenly between
// Windows' rules for who may move the foreground and Wine's, and under each
// over the shards below, which ctest runs side by side, in episodes of 1,000
// steps on a fresh desktop each. VELMORA_RANDOM_SEED: replay the one episode
// of that seed (as printed by a failure), for VELMORA_RANDOM_STEPS steps
// (default 1,000), under VELMORA_RANDOM_RULES (windows, the default, or wine).
#include "reliability/random_scenario.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <ostream>
#include <vector>

#include "support/environment_numbers.h"

namespace {

constexpr int kShards = 4;  // under each set of rules
constexpr int kRuleSets = 2;
constexpr long long kDefaultTotalSteps = VELMORA_RANDOM_STEPS_DEFAULT;
constexpr int kEpisodeSteps = 1'000;

// This shard's part of the total, the first shard taking the remainder.
long long shardSteps(int shard, long long total) {
    const int shards = kShards * kRuleSets;
    return total / shards + (shard == 0 ? total % shards : 0);
}

sim::ForegroundPolicy replayRules() {
    const char* rules = std::getenv("VELMORA_RANDOM_RULES");
    return rules != nullptr && std::strcmp(rules, "wine") == 0
               ? sim::ForegroundPolicy::Grant
               : sim::ForegroundPolicy::WindowsRules;
}

void addUp(RandomScenario::Tally& total, const RandomScenario::Tally& episode) {
    total.cycles += episode.cycles;
    total.refreshes += episode.refreshes;
    total.dispatches += episode.dispatches;
    total.faults += episode.faults;
    total.learnedRecords += episode.learnedRecords;
    total.boxes += episode.boxes;
    total.successorsClosed += episode.successorsClosed;
    total.corrections += episode.corrections;
    total.switchRefreshes += episode.switchRefreshes;
    total.openedBehind += episode.openedBehind;
    total.chainSteps += episode.chainSteps;
    total.retitledChainSteps += episode.retitledChainSteps;
    total.switchesLanded += episode.switchesLanded;
    total.switchesRefused += episode.switchesRefused;
    total.requestsJudged += episode.requestsJudged;
    total.requestsWithoutLeave += episode.requestsWithoutLeave;
    total.lockedDispatches += episode.lockedDispatches;
    total.hungFrontDispatches += episode.hungFrontDispatches;
    total.switchesToAModalBox += episode.switchesToAModalBox;
    total.pressesFromOwnedWindows += episode.pressesFromOwnedWindows;
}

// A run that stopped refreshing or switching would prove nothing.
void expectTheLoopWasExercised(const RandomScenario::Tally& total, long long steps,
                               sim::ForegroundPolicy rules) {
    std::cout << steps << " steps: " << total.cycles << " cycles, " << total.refreshes
              << " refreshes, " << total.dispatches << " dispatches, " << total.faults
              << " faults injected, " << total.learnedRecords
              << " learned records seen at refreshes, " << total.boxes << " message boxes, "
              << total.corrections << " corrections, " << total.successorsClosed
              << " learned successors closed, " << total.switchRefreshes
              << " lists made for a pending switch, " << total.openedBehind
              << " windows opened behind, " << total.chainSteps
              << " corrections judged by their chain's walk, " << total.retitledChainSteps
              << " of them from an origin retitled since, " << total.switchesLanded
              << " switches landed, " << total.switchesRefused << " refused and flashed, "
              << total.requestsJudged << " granted requests judged by the rules, "
              << total.requestsWithoutLeave << " switches that began with no leave, "
              << total.lockedDispatches << " dispatches while the front locked the foreground, "
              << total.hungFrontDispatches << " away from a program that hangs, "
              << total.switchesToAModalBox << " switches to a program's modal box, "
              << total.pressesFromOwnedWindows << " presses from an owned window\n";
    EXPECT_GE(total.refreshes, steps / 20) << "too few refreshes";
    EXPECT_GE(total.dispatches, steps / 20) << "too few dispatched switches";
    EXPECT_GE(total.faults, steps / 20) << "too few faults";
    EXPECT_GE(total.learnedRecords, steps / 20) << "too little learned";
    EXPECT_GE(total.corrections, steps / 200) << "too few corrections";
    EXPECT_GE(total.successorsClosed, steps / 1000) << "too few learned successors closed";
    EXPECT_GE(total.switchRefreshes, steps / 20) << "too few lists made for a pending switch";
    EXPECT_GE(total.openedBehind, steps / 100) << "too few windows opened behind";
    EXPECT_GE(total.chainSteps, steps / 200) << "too few corrections judged by their chain's walk";
    EXPECT_GE(total.retitledChainSteps, steps / 1000)
        << "too few corrections from an origin retitled since its chain began";
    EXPECT_GE(total.switchesLanded, steps / 20) << "too few switches landed";
    EXPECT_GE(total.switchesRefused, steps / 1000) << "too few switches refused";
    EXPECT_GE(total.requestsJudged, steps / 100) << "too few granted requests judged";
    // Under Wine's rules only the stricter rules that stand in now and then
    // depend on the leave.
    const long long withoutLeave =
        rules == sim::ForegroundPolicy::Grant ? steps / 500 : steps / 100;
    EXPECT_GE(total.requestsWithoutLeave, withoutLeave)
        << "too few switches that began with no key event of ours since the user's input";
    EXPECT_GE(total.hungFrontDispatches, steps / 1000)
        << "too few switches away from a program that hangs";
    EXPECT_GE(total.switchesToAModalBox, steps / 200) << "too few switches to a modal box";
    EXPECT_GE(total.pressesFromOwnedWindows, steps / 200)
        << "too few presses from a program's box or owned window";
    if (rules == sim::ForegroundPolicy::WindowsRules) {
        EXPECT_GE(total.lockedDispatches, steps / 1000)
            << "too few switches while the program in front locked the foreground";
    }
}

// A shard: the rules it runs under, and its number among the shards of those rules.
struct Shard {
    sim::ForegroundPolicy rules;
    int number;
};

void PrintTo(const Shard& shard, std::ostream* out) {
    *out << "shard " << shard.number << " under " << rulesName(shard.rules) << " rules";
}

std::vector<Shard> everyShard() {
    std::vector<Shard> shards;
    for (sim::ForegroundPolicy rules :
         {sim::ForegroundPolicy::WindowsRules, sim::ForegroundPolicy::Grant}) {
        for (int number = 0; number < kShards; ++number) shards.push_back({rules, number});
    }
    return shards;
}

class RandomScenarioTest : public DesktopTest, public ::testing::WithParamInterface<Shard> {};

TEST_P(RandomScenarioTest, SwitchingStaysSound_UnderRandomUseAndFaults) {
    const sim::ForegroundPolicy rules = GetParam().rules;
    // Each shard has seeds of its own: Wine's shards are numbered after Windows'.
    const int shard = GetParam().number + (rules == sim::ForegroundPolicy::Grant ? kShards : 0);
    unsigned long long replaySeed = 0;
    if (numberFromEnvironment("VELMORA_RANDOM_SEED", replaySeed)) {
        if (shard != 0) GTEST_SKIP() << "replaying one seed on the first shard";
        const int steps =
            static_cast<int>(positiveCountFromEnvironment("VELMORA_RANDOM_STEPS", kEpisodeSteps));
        const std::string failure = RandomScenario(replaySeed, replayRules()).run(steps);
        EXPECT_TRUE(failure.empty()) << failure;
        return;
    }
    const long long total =
        shardSteps(shard, positiveCountFromEnvironment("VELMORA_RANDOM_STEPS", kDefaultTotalSteps));
    RandomScenario::Tally tally;
    for (long long left = total, episode = 0; left > 0; ++episode) {
        const uint64_t seed = episodeSeed(shard, static_cast<int>(episode));
        SCOPED_TRACE("episode seed " + std::to_string(seed));
        const int steps = static_cast<int>(std::min<long long>(left, kEpisodeSteps));
        RandomScenario scenario(seed, rules);
        const std::string failure = scenario.run(steps);
        ASSERT_TRUE(failure.empty()) << failure;
        addUp(tally, scenario.tally());
        left -= steps;
    }
    expectTheLoopWasExercised(tally, total, rules);
}

INSTANTIATE_TEST_SUITE_P(Shards, RandomScenarioTest, ::testing::ValuesIn(everyShard()),
                         [](const ::testing::TestParamInfo<Shard>& info) {
                             const bool wine = info.param.rules == sim::ForegroundPolicy::Grant;
                             return std::string(wine ? "WineRules" : "WindowsRules") + "_Shard" +
                                    std::to_string(info.param.number);
                         });

}  // namespace
