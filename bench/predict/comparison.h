// One trace under the three switchers, and the command that prints them.
#pragma once

#include <ostream>

#include "bench/predict/figures.h"
#include "bench/predict/trace.h"

struct Comparison {
    Tally program;        // this program's switch loop on the simulated desktop
    Tally recent;         // the system's most-recently-used Alt+Tab, used blind
    Tally recentLooking;  // ... by a user who looks at its list for a target past the first
    Tally oracle;         // hindsight's best table of successors
};

Comparison compareSwitchers(const Trace& trace, const UserModel& user);
void add(Comparison& sum, const Comparison& more);

// The benchmark's command line; prints the tables on out, complaints on err.
// Returns the exit code: 0, or 2 for bad arguments or a bad trace, in which
// case nothing is replayed and nothing is printed on out.
int runPredictCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
