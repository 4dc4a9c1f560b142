#pragma once

#include <cstdint>

// The monotonic clock in nanoseconds. Every deadline and duration of the
// program is such a reading. On the host it is the simulated desktop's
// virtual clock, which Sleep advances.
int64_t monotonicNanoseconds();
