// What the same user would have spent with the system's own Alt+Tab, and
// with the best fixed table of successors that hindsight can write.
#pragma once

#include "bench/predict/outcome.h"
#include "bench/predict/trace.h"

// How the user of the system's Alt+Tab finds the target. Blind: they know
// how many Tabs it takes and never look. Looking at its list: a target that
// is not the first entry the list selects (the window a single Alt+Tab
// reaches) must be found among the thumbnails while Tab is pressed, one look
// per switch.
enum class AltTabReading { Blind, LookingAtList };

// The system's Alt+Tab: the k-th most recently used window costs Alt and k
// Tabs; the switcher shows its list and switches when Alt is released, so no
// wrong window comes forward and nothing is waited for.
Outcomes replayMostRecentlyUsed(const Trace& trace, AltTabReading reading = AltTabReading::Blind);

// A hindsight oracle for first-order predictors: from each window it offers
// that window's most frequent successor over the whole trace, then the
// next most frequent, then the rest in recency order; each correction is
// one double press. It is charged this program's wait: 300 ms after the
// first Tab plus half a polling period.
Outcomes replayHindsightOracle(const Trace& trace, const UserModel& user);
