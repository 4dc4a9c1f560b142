// The trace replayed through the product's own switch loop on the simulated
// desktop and its virtual clock, by a simulated user at the keyboard.
#pragma once

#include "bench/predict/outcome.h"
#include "bench/predict/trace.h"

// Starts from a fresh simulated desktop and leaves one behind. The loop runs
// on the calling thread; the hook thread is the product's own.
Outcomes replayThroughProgram(const Trace& trace, const UserModel& user);
