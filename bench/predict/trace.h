// A workload as the simulated user lives it: windows that open and close and
// the switches the user means to make, with the time of each. Generated from
// a seed or read from a recorded trace file (format in docs/prediction-trace.md).
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

enum class EventKind { Open, Close, AltTab, Mouse, Retitle };

struct TraceWindow {
    std::string name;   // as the trace file names it: w1, editor, ...
    std::string app;    // executable name without ".exe": notepad, mspaint, code
    std::string title;  // as it opens; never empty
};

struct TraceEvent {
    int64_t timeNs = 0;  // since the start of the trace, never decreasing
    EventKind kind = EventKind::AltTab;
    int window = 0;           // index into Trace::windows
    int sinceTaskChange = 0;  // 1 for a task's first switch, 2 for the next...; 0: not known
    std::string title;        // Retitle: the title the window takes; never empty
};

struct Trace {
    std::vector<TraceWindow> windows;  // every window the trace ever opens
    std::vector<TraceEvent> events;
};

// Why a trace file was refused: where, and what is wrong.
struct TraceError {
    std::string file;
    int line = 0;
    std::string what;
};
std::string describe(const TraceError& error);

constexpr size_t kLongestTraceLine = 4096;

// Reads the whole stream; on a bad line fills error and returns false, and
// trace is to be thrown away.
bool parseTrace(std::istream& in, const std::string& fileName, Trace& trace, TraceError& error);
bool readTraceFile(const std::string& path, Trace& trace, TraceError& error);
// One line per event in the format parseTrace reads.
void writeTrace(std::ostream& out, const Trace& trace);
