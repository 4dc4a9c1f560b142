// The command line: the generated sweep or one recorded trace, the tables,
// and the numbers the picture is drawn from.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/predict/comparison.h"
#include "bench/predict/workload.h"

namespace {

constexpr int kSizes[] = {5, 8, 12, 15};
constexpr int64_t kGapsMs[] = {200, 280, 350};
constexpr double kShares[] = {1.0, 0.5, 0.25};
constexpr double kCountingShares[] = {0.0, 0.25, 0.5};
constexpr int64_t kMainGapMs = 280;
constexpr int kVariationSize = 8;
constexpr size_t kLabelWidth = 18;
constexpr int kCurvePoints[] = {1, 2, 3, 4, 5, 10, 20, 30};

struct Options {
    int switches = 2000;
    int seeds = 3;
    std::string tracePath;
    std::string plotDataPath;
};

// One cell per number, each in the pattern, joined after a bar.
std::string cells(const char* pattern, std::initializer_list<double> numbers) {
    std::string text = "|";
    for (double number : numbers) {
        char cell[32];
        std::snprintf(cell, sizeof cell, pattern, number);
        text += cell;
    }
    return text + " ";
}

std::string padded(const std::string& text, size_t width) {
    return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

bool positiveNumber(const char* text, int& value) {
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || number < 1 || number > 1'000'000) return false;
    value = static_cast<int>(number);
    return true;
}

bool parseOptions(int argc, const char* const* argv, Options& options, std::string& wrong) {
    for (int i = 1; i < argc; i += 2) {
        const std::string option = argv[i];
        if (i + 1 >= argc) {
            wrong = option + " needs a value";
            return false;
        }
        const char* value = argv[i + 1];
        if (option == "--switches" && positiveNumber(value, options.switches)) continue;
        if (option == "--seeds" && positiveNumber(value, options.seeds)) continue;
        if (option == "--trace") {
            options.tracePath = value;
        } else if (option == "--plot-data") {
            options.plotDataPath = value;
        } else {
            wrong = "unknown option or bad value: " + option + " " + value;
            return false;
        }
    }
    return true;
}

UserModel userWith(int64_t gapMs, uint64_t seed) {
    UserModel user;
    user.secondTabGapNs = gapMs * 1'000'000;
    user.seed = seed;
    return user;
}

Comparison sweep(const Options& options, Regime regime, int size, int64_t gapMs, double share,
                 double countingShare = 0.0) {
    Comparison sum;
    for (int seed = 1; seed <= options.seeds; ++seed) {
        WorkloadSpec desc;
        desc.regime = regime;
        desc.windows = size;
        desc.switches = options.switches;
        desc.altTabShare = share;
        desc.countingShare = countingShare;
        desc.seed = static_cast<uint64_t>(seed);
        add(sum, compareSwitchers(generateWorkload(desc), userWith(gapMs, desc.seed)));
    }
    return sum;
}

// ---- Tables ---------------------------------------------------------------------

double hitPercent(const Tally& tally) {
    return percent(tally.firstPressHits, tally.switches);
}

double secondsPerSwitch(const Tally& tally) {
    return perSwitch(tally.seconds, tally.switches);
}

void printHitsAndTimeHeader(std::ostream& out, const std::string& first) {
    out << padded(first, kLabelWidth)
        << "| first-press hit %       | seconds per switch              | not reached % | "
           "keyboard\n"
        << padded("", kLabelWidth)
        << "|                         |         Alt+Tab Alt+Tab         |               |\n"
        << padded("", kLabelWidth)
        << "| program Alt+Tab  oracle | program   blind looking  oracle | program oracle| "
           "switches\n";
}

// The label and the columns every table of comparisons begins with: first-press
// hits, seconds per switch and the share not reached.
std::string hitsTimeAndReach(const std::string& label, const Comparison& c) {
    return padded(label, kLabelWidth) +
           cells("%8.1f", {hitPercent(c.program), hitPercent(c.recent), hitPercent(c.oracle)}) +
           cells("%8.2f", {secondsPerSwitch(c.program), secondsPerSwitch(c.recent),
                           secondsPerSwitch(c.recentLooking), secondsPerSwitch(c.oracle)}) +
           cells("%7.1f", {percent(c.program.notReached, c.program.switches),
                           percent(c.oracle.notReached, c.oracle.switches)});
}

void printHitsAndTime(std::ostream& out, const std::string& label, const Comparison& c) {
    out << hitsTimeAndReach(label, c) << cells("%8.0f", {static_cast<double>(c.program.switches)})
        << "\n";
}

void printEffortHeader(std::ostream& out) {
    out << padded("", kLabelWidth)
        << "| Tabs per switch         | gestures per  | wrong windows | nothing | toggle  | pick "
           "changed on return %\n"
        << padded("", kLabelWidth)
        << "| program Alt+Tab  oracle | program oracle| per 100       | came    | regret %|\n"
        << padded("", kLabelWidth)
        << "|                         | switch        | program oracle| forward |         | "
           "program Alt+Tab  oracle\n";
}

void printEffort(std::ostream& out, const std::string& label, const Comparison& c) {
    const long long n = c.program.switches;
    out << padded(label, kLabelWidth)
        << cells("%8.2f", {perSwitch(c.program.tabs, n), perSwitch(c.recent.tabs, n),
                           perSwitch(c.oracle.tabs, n)})
        << cells("%7.2f", {perSwitch(c.program.gestures, n), perSwitch(c.oracle.gestures, n)})
        << cells("%7.1f", {100 * perSwitch(c.program.wrongWindows, n),
                           100 * perSwitch(c.oracle.wrongWindows, n)})
        << cells("%8.1f", {100 * perSwitch(c.program.stillGestures, n)})
        << cells("%8.1f", {percent(c.program.regrets, n)})
        << cells("%8.1f", {percent(c.program.changedPicks, c.program.returns),
                           percent(c.recent.changedPicks, c.recent.returns),
                           percent(c.oracle.changedPicks, c.oracle.returns)})
        << "\n";
}

void printLearningCurve(std::ostream& out, const std::string& regime, const Comparison& c) {
    const std::pair<const char*, const Tally*> rows[] = {
        {"program", &c.program}, {"Alt+Tab", &c.recent}, {"oracle", &c.oracle}};
    for (const auto& row : rows) {
        out << padded(regime + " " + row.first, kLabelWidth) << "|";
        for (int point : kCurvePoints) {
            char cell[16];
            std::snprintf(cell, sizeof cell, "%6.0f", learningHitPercent(*row.second, point));
            out << cell;
        }
        out << "\n";
    }
}

std::string sizeLabel(Regime regime, int size) {
    return std::string(regimeName(regime)) + " " + std::to_string(size) + " windows";
}

// ---- The generated sweep ------------------------------------------------------------

struct SweepResult {
    std::map<Regime, std::map<int, Comparison>> bySize;  // gap 280 ms, all by Alt+Tab
    std::map<Regime, Comparison> byRegime;
};

SweepResult runMainSweep(const Options& options) {
    SweepResult result;
    for (Regime regime : kRegimes) {
        for (int size : kSizes) {
            const Comparison c = sweep(options, regime, size, kMainGapMs, 1.0);
            result.bySize[regime][size] = c;
            add(result.byRegime[regime], c);
        }
    }
    return result;
}

void printMainTables(std::ostream& out, const Options& options, const SweepResult& result) {
    out << "Every regime at 5, 8, 12 and 15 windows, " << options.seeds << " seeds of "
        << options.switches << " steps each; all switches by Alt+Tab, " << kMainGapMs
        << " ms between the Tabs of a correction.\n\n";
    printHitsAndTimeHeader(out, "workload");
    for (Regime regime : kRegimes) {
        for (int size : kSizes)
            printHitsAndTime(out, sizeLabel(regime, size), result.bySize.at(regime).at(size));
        printHitsAndTime(out, std::string(regimeName(regime)) + " all", result.byRegime.at(regime));
    }
    out << "\n";
    printEffortHeader(out);
    for (Regime regime : kRegimes) {
        for (int size : kSizes)
            printEffort(out, sizeLabel(regime, size), result.bySize.at(regime).at(size));
    }
    out << "\nFirst-press hit % by switch number after a task change, all sizes\n"
        << padded("", kLabelWidth) << "|     1     2     3     4     5    10    20    30\n";
    for (Regime regime : kRegimes)
        printLearningCurve(out, regimeName(regime), result.byRegime.at(regime));
}

void printVariations(std::ostream& out, const Options& options) {
    out << "\nThe user varied, " << kVariationSize << " windows, " << options.seeds
        << " seeds: the gap between the two Tabs of a correction, and the share of switches made "
           "by Alt+Tab (the rest by mouse)\n";
    printHitsAndTimeHeader(out, "regime gap share");
    for (Regime regime : kRegimes) {
        for (int64_t gap : kGapsMs) {
            for (double share : kShares) {
                if (gap != kMainGapMs && share != 1.0) continue;
                const std::string label = std::string(regimeName(regime)) + " " +
                                          std::to_string(gap) + " " +
                                          std::to_string(static_cast<int>(share * 100)) + "%";
                printHitsAndTime(out, label, sweep(options, regime, kVariationSize, gap, share));
            }
        }
    }
}

std::string percentLabel(double share) {
    return std::to_string(static_cast<int>(share * 100)) + "%";
}

void printCountingHeader(std::ostream& out) {
    out << padded("regime counting", kLabelWidth)
        << "| first-press hit %       | seconds per switch              | not reached % | "
           "records | corrections\n"
        << padded("", kLabelWidth)
        << "|                         |         Alt+Tab Alt+Tab         |               | kept    "
           "| that began\n"
        << padded("", kLabelWidth)
        << "| program Alt+Tab  oracle | program   blind looking  oracle | program oracle| "
           "program | a record %\n";
}

void printCounting(std::ostream& out, const std::string& label, const Comparison& c) {
    out << hitsTimeAndReach(label, c)
        << cells("%8.1f",
                 {perSwitch(static_cast<double>(c.program.recordsKept), c.program.switches)})
        << cells("%11.1f",
                 {percent(c.program.recordsMade, c.program.gestures - c.program.switches)})
        << "\n";
}

// The same users, with a share of the windows counting in their titles; the
// plain rows are those of the main table.
void printCountingTitles(std::ostream& out, const Options& options, const SweepResult& result) {
    out << "\nWindows that count in their titles, " << kVariationSize << " windows, "
        << options.seeds << " seeds: the share of the windows whose title shows a count that "
        << "moves on every " << kCountTickSeconds
        << " s on average (\"(12) Inbox\"), the same switches; records kept: the program's "
           "learned records, mean at a switch; corrections that began a record: of the double "
           "presses, those that made a record of their own instead of moving one\n";
    printCountingHeader(out);
    for (Regime regime : kRegimes) {
        for (double share : kCountingShares) {
            const std::string label = std::string(regimeName(regime)) + " " + percentLabel(share);
            const Comparison c =
                share == 0.0 ? result.bySize.at(regime).at(kVariationSize)
                             : sweep(options, regime, kVariationSize, kMainGapMs, 1.0, share);
            printCounting(out, label, c);
        }
    }
}

void writePlotData(const std::string& path, const SweepResult& result) {
    std::ofstream data(path);
    data << "# regime program_hit alttab_hit oracle_hit program_s alttab_blind_s oracle_s "
            "alttab_looking_s\n";
    for (Regime regime : kRegimes) {
        const Comparison& c = result.byRegime.at(regime);
        data << regimeName(regime) << ' ' << hitPercent(c.program) << ' ' << hitPercent(c.recent)
             << ' ' << hitPercent(c.oracle) << ' ' << secondsPerSwitch(c.program) << ' '
             << secondsPerSwitch(c.recent) << ' ' << secondsPerSwitch(c.oracle) << ' '
             << secondsPerSwitch(c.recentLooking) << '\n';
    }
    if (!data) throw std::runtime_error(path + ": cannot be written");
}

// ---- One recorded trace ------------------------------------------------------------------

void printTraceTables(std::ostream& out, const std::string& path, const Trace& trace) {
    out << "Trace " << path << ": " << trace.windows.size() << " windows, " << trace.events.size()
        << " lines\n\n";
    std::vector<std::pair<std::string, Comparison>> rows;
    for (int64_t gap : kGapsMs) {
        rows.emplace_back("gap " + std::to_string(gap) + " ms",
                          compareSwitchers(trace, userWith(gap, 1)));
    }
    printHitsAndTimeHeader(out, "correction");
    for (const auto& row : rows) printHitsAndTime(out, row.first, row.second);
    out << "\n";
    printEffortHeader(out);
    for (const auto& row : rows) printEffort(out, row.first, row.second);
}

// Everything is replayed before the first table is printed.
void replayAndPrint(const Options& options, const Trace& trace, std::ostream& out) {
    const auto started = std::chrono::steady_clock::now();
    std::ostringstream tables;
    if (!options.tracePath.empty()) {
        printTraceTables(tables, options.tracePath, trace);
    } else {
        const SweepResult result = runMainSweep(options);
        printMainTables(tables, options, result);
        printVariations(tables, options);
        printCountingTitles(tables, options, result);
        if (!options.plotDataPath.empty()) writePlotData(options.plotDataPath, result);
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    char line[96];
    std::snprintf(line, sizeof line, "\nReplayed in %.1f s of wall-clock time.\n", took.count());
    out << tables.str() << line;
}

}  // namespace

int runPredictCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    Options options;
    std::string wrong;
    if (!parseOptions(argc, argv, options, wrong)) {
        err << "velmora_predict: " << wrong
            << "\nusage: velmora_predict [--switches N] [--seeds N] [--trace FILE] [--plot-data "
               "FILE]\n";
        return 2;
    }
    Trace trace;
    if (!options.tracePath.empty()) {
        TraceError error;
        if (!readTraceFile(options.tracePath, trace, error)) {
            err << "velmora_predict: " << describe(error) << "\n";
            return 2;
        }
    }
    try {
        replayAndPrint(options, trace, out);
    } catch (const std::exception& failure) {
        err << "velmora_predict: " << failure.what() << "\n";
        return 1;
    }
    return 0;
}
