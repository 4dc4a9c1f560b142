#include "bench/predict/workload.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kMedianGapSeconds = 19.0;
constexpr double kGapSpread = 0.8;  // sigma of the gap's logarithm
constexpr double kLongestGapSeconds = 110.0;
constexpr double kTaskChangeChance = 1.0 / 30;
constexpr double kOpenCloseChance = 0.02;

struct RegimeHabits {
    double cycleShare;
    double detourChance;
};

RegimeHabits habitsOf(Regime regime) {
    switch (regime) {
        case Regime::Toggle:
            return {0.0, 0.1};
        case Regime::Habit:
            return {0.9, 0.1};
        case Regime::Mixed:
            return {0.4, 0.2};
        case Regime::Demo:
            return {1.0, 0.0};
    }
    return {0.0, 0.0};
}

struct AppKind {
    const char* app;
    const char* titleStem;
};
constexpr AppKind kDemoApps[] = {
    {"notepad", " - Notepad"}, {"mspaint", " - Paint"}, {"explorer", ""}};
constexpr AppKind kOtherApps[] = {
    {"code", " - Visual Studio Code"}, {"chrome", " - Google Chrome"}, {"outlook", " - Outlook"},
    {"teams", " | Microsoft Teams"},   {"slack", " - Slack"},          {"excel", " - Excel"}};
const char* const kFolders[] = {"Documents", "Downloads", "Pictures",
                                "Projects",  "Music",     "Desktop"};

// A window whose title counts, and when it counts next.
struct Counter {
    std::string title;  // without the count
    int count = 0;
    int64_t nextTick = 0;
};

struct Generator {
    const WorkloadSpec* desc = nullptr;
    RegimeHabits habits{};
    std::mt19937_64 random;
    Trace trace;
    std::vector<AppKind> apps;
    std::vector<int> openWindows;  // trace indexes
    std::vector<int> popularity;   // every window ever opened, most popular first
    int current = -1;
    int64_t clock = 0;
    std::vector<int> task;  // a pair or a cycle
    int taskPlace = 0;      // where in the task the user was last
    int sinceTaskChange = 0;
    int returnTo = -1;  // after a detour
    // The counting windows draw from a stream of their own, so that the
    // user's switches do not depend on the share that counts.
    std::mt19937_64 countRandom;
    std::map<int, Counter> counters;  // by trace index, open windows only
};

double uniform(Generator& g) {
    return std::uniform_real_distribution<double>(0.0, 1.0)(g.random);
}

int below(Generator& g, int n) {
    return static_cast<int>(g.random() % static_cast<uint64_t>(n));
}

std::string titleFor(const AppKind& kind, int number) {
    const std::string app = kind.app;
    if (app == "explorer") return kFolders[number % 6] + std::string(number >= 6 ? " (2)" : "");
    if (app == "notepad")
        return (number == 0 ? "Untitled" : "notes" + std::to_string(number) + ".txt") +
               std::string(kind.titleStem);
    if (app == "mspaint")
        return (number == 0 ? "Untitled" : "photo" + std::to_string(number) + ".png") +
               std::string(kind.titleStem);
    return "Project " + std::to_string(number + 1) + kind.titleStem;
}

int64_t countTickNs(Generator& g) {
    std::exponential_distribution<double> wait(1.0 / kCountTickSeconds);
    return static_cast<int64_t>(std::llround(wait(g.countRandom) * 1000)) * 1'000'000 + 1;
}

std::string countedTitle(const Counter& counter) {
    return "(" + std::to_string(counter.count) + ") " + counter.title;
}

// The window's title counts from now on: it opens with its count.
void startCounting(Generator& g, int index) {
    Counter counter;
    counter.title = g.trace.windows[index].title;
    counter.count = 1 + static_cast<int>(g.countRandom() % 9);
    counter.nextTick = g.clock + countTickNs(g);
    g.trace.windows[index].title = countedTitle(counter);
    g.counters[index] = counter;
}

// Every count that falls before the clock, in the order of their times.
void countUntil(Generator& g, int64_t until) {
    std::vector<TraceEvent> ticks;
    for (auto& [index, counter] : g.counters) {
        while (counter.nextTick < until) {
            counter.count += 1;
            const TraceEvent tick{counter.nextTick, EventKind::Retitle, index, 0,
                                  countedTitle(counter)};
            ticks.push_back(tick);
            counter.nextTick += countTickNs(g);
        }
    }
    std::stable_sort(ticks.begin(), ticks.end(),
                     [](const TraceEvent& a, const TraceEvent& b) { return a.timeNs < b.timeNs; });
    g.trace.events.insert(g.trace.events.end(), ticks.begin(), ticks.end());
}

// At the start, the share of the windows open, drawn; later, each window
// that opens with that chance.
void chooseCountingWindows(Generator& g) {
    std::vector<int> windows = g.openWindows;
    std::shuffle(windows.begin(), windows.end(), g.countRandom);
    const auto counting = static_cast<size_t>(
        std::llround(g.desc->countingShare * static_cast<double>(windows.size())));
    for (size_t i = 0; i < counting && i < windows.size(); ++i) startCounting(g, windows[i]);
}

void openWindow(Generator& g, int app, const std::string& title) {
    const int index = static_cast<int>(g.trace.windows.size());
    g.trace.windows.push_back({"w" + std::to_string(index + 1), g.apps[app].app, title});
    g.trace.events.push_back({g.clock, EventKind::Open, index, 0, {}});
    g.openWindows.push_back(index);
    g.popularity.insert(g.popularity.begin() + below(g, static_cast<int>(g.popularity.size()) + 1),
                        index);
    g.current = index;
}

int windowsOf(const Generator& g, const std::string& app) {
    int count = 0;
    for (int index : g.openWindows) count += g.trace.windows[index].app == app;
    return count;
}

void openNewWindow(Generator& g, int app) {
    const AppKind& kind = g.apps[app];
    int number = 0;
    for (const TraceWindow& window : g.trace.windows) number += window.app == kind.app;
    openWindow(g, app, titleFor(kind, number));
}

// 4 to 6 applications, the demo three among them; Notepad has two windows
// with the same title; the other windows go to any application.
void openDesktop(Generator& g) {
    const int appCount = std::min(4 + below(g, 3), g.desc->windows - 1);
    g.apps.assign(std::begin(kDemoApps), std::end(kDemoApps));
    std::vector<AppKind> others(std::begin(kOtherApps), std::end(kOtherApps));
    std::shuffle(others.begin(), others.end(), g.random);
    for (int i = 3; i < appCount; ++i) g.apps.push_back(others[i - 3]);
    std::vector<int> order;
    for (int app = 0; app < appCount; ++app) order.push_back(app);
    order.push_back(0);  // the second "Untitled - Notepad"
    while (static_cast<int>(order.size()) < g.desc->windows)
        order.push_back(1 + below(g, appCount - 1));
    std::shuffle(order.begin(), order.end(), g.random);
    if (g.desc->regime == Regime::Demo) {
        // The round's windows open last, Notepad's in front: each is the
        // window of its application that a rule picks.
        for (int app : {2, 1, 0}) {
            order.erase(std::find(order.begin(), order.end(), app));
            order.push_back(app);
        }
    }
    for (int app : order) {
        if (g.apps[app].app == std::string("notepad") && windowsOf(g, "notepad") == 1) {
            openWindow(g, app, titleFor(g.apps[app], 0));
        } else {
            openNewWindow(g, app);
        }
    }
}

int64_t nextGapNs(Generator& g) {
    std::lognormal_distribution<double> gap(std::log(kMedianGapSeconds), kGapSpread);
    double seconds = gap(g.random);
    while (seconds >= kLongestGapSeconds) seconds = gap(g.random);
    return static_cast<int64_t>(std::llround(seconds * 1000)) * 1'000'000;
}

// A window of the popularity order by Zipf's law (s = 1), not the current one.
int zipfWindow(Generator& g) {
    std::vector<int> choices;
    for (int index : g.popularity) {
        const bool open = std::count(g.openWindows.begin(), g.openWindows.end(), index) > 0;
        if (open && index != g.current) choices.push_back(index);
    }
    double total = 0;
    for (size_t rank = 1; rank <= choices.size(); ++rank) total += 1.0 / rank;
    double draw = uniform(g) * total;
    for (size_t rank = 1; rank <= choices.size(); ++rank) {
        draw -= 1.0 / rank;
        if (draw < 0) return choices[rank - 1];
    }
    return choices.back();
}

void newTask(Generator& g) {
    const bool cycle = uniform(g) < g.habits.cycleShare;
    const int open = static_cast<int>(g.openWindows.size());
    const int size = std::min(open, cycle ? 3 + below(g, 2) : 2);
    std::vector<int> pool = g.openWindows;
    std::shuffle(pool.begin(), pool.end(), g.random);
    g.task.assign(pool.begin(), pool.begin() + size);
    g.taskPlace = -1;
    g.sinceTaskChange = 0;
}

// The demo round: Notepad, Paint, Explorer, each application's last window.
void demoTask(Generator& g) {
    g.task.clear();
    for (const char* app : {"notepad", "mspaint", "explorer"}) {
        for (auto at = g.openWindows.rbegin(); at != g.openWindows.rend(); ++at) {
            if (g.trace.windows[*at].app == app) {
                g.task.push_back(*at);
                break;
            }
        }
    }
    g.taskPlace = -1;
}

int nextInTask(Generator& g) {
    const int size = static_cast<int>(g.task.size());
    auto at = std::find(g.task.begin(), g.task.end(), g.current);
    if (at != g.task.end()) g.taskPlace = static_cast<int>(at - g.task.begin());
    g.taskPlace = (g.taskPlace + 1) % size;
    return g.task[g.taskPlace];
}

bool inTask(const Generator& g, int index) {
    return std::count(g.task.begin(), g.task.end(), index) > 0 || index == g.returnTo;
}

// A new window of any application, or a window outside the task closes; the
// window that replaces a closed one in front is the trace replayer's business.
void openOrClose(Generator& g) {
    const int open = static_cast<int>(g.openWindows.size());
    std::vector<int> closable;
    for (int index : g.openWindows) {
        if (!inTask(g, index) && index != g.current) closable.push_back(index);
    }
    const bool close = !closable.empty() && open > g.desc->windows - 2 &&
                       (open >= g.desc->windows + 2 || uniform(g) < 0.5);
    if (!close) {
        openNewWindow(g, below(g, static_cast<int>(g.apps.size())));
        const double draw = std::uniform_real_distribution<double>(0.0, 1.0)(g.countRandom);
        if (draw < g.desc->countingShare) startCounting(g, g.current);
        return;
    }
    const int gone = closable[below(g, static_cast<int>(closable.size()))];
    g.trace.events.push_back({g.clock, EventKind::Close, gone, 0, {}});
    g.counters.erase(gone);
    g.openWindows.erase(std::find(g.openWindows.begin(), g.openWindows.end(), gone));
}

int nextTarget(Generator& g) {
    if (g.returnTo >= 0) {
        const int back = g.returnTo;
        g.returnTo = -1;
        return back;
    }
    if (uniform(g) < g.habits.detourChance) {
        g.returnTo = g.current;
        return zipfWindow(g);
    }
    return nextInTask(g);
}

void oneStep(Generator& g) {
    g.clock += nextGapNs(g);
    countUntil(g, g.clock);
    const bool demo = g.desc->regime == Regime::Demo;
    if (!demo && g.returnTo < 0 && uniform(g) < kOpenCloseChance) {
        openOrClose(g);
        return;
    }
    if (!demo && g.returnTo < 0 && uniform(g) < kTaskChangeChance) newTask(g);
    const int target = nextTarget(g);
    if (target == g.current) return;
    const bool keyboard = uniform(g) < g.desc->altTabShare;
    g.sinceTaskChange += 1;
    g.trace.events.push_back(
        {g.clock, keyboard ? EventKind::AltTab : EventKind::Mouse, target, g.sinceTaskChange, {}});
    g.current = target;
}

}  // namespace

const char* regimeName(Regime regime) {
    switch (regime) {
        case Regime::Toggle:
            return "Toggle";
        case Regime::Habit:
            return "Habit";
        case Regime::Mixed:
            return "Mixed";
        case Regime::Demo:
            return "Demo";
    }
    return "?";
}

Trace generateWorkload(const WorkloadSpec& desc) {
    Generator g;
    g.desc = &desc;
    g.habits = habitsOf(desc.regime);
    g.random.seed(desc.seed * 1000003 + desc.windows * 31 + static_cast<int>(desc.regime));
    g.countRandom.seed(desc.seed * 7919 + desc.windows * 131 + static_cast<int>(desc.regime));
    openDesktop(g);
    chooseCountingWindows(g);
    if (desc.regime == Regime::Demo) {
        demoTask(g);
    } else {
        newTask(g);
    }
    for (int step = 0; step < desc.switches; ++step) oneStep(g);
    return g.trace;
}
