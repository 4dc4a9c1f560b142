// Workloads generated from a seed: a desktop of a few applications and a
// user who works in tasks (a pair of windows toggled between, or a habitual
// cycle), takes detours and comes back, and now and then opens or closes a
// window. A share of the windows may count in their titles, as browsers
// (unread mail) and build tools (progress) do.
#pragma once

#include <cstdint>

#include "bench/predict/trace.h"

enum class Regime {
    Toggle,  // pairs only, detours 10 %
    Habit,   // 90 % of tasks are cycles, detours 10 %
    Mixed,   // 40 % of tasks are cycles, detours 20 %
    Demo     // the demo applications, round in the order of their rules
};
constexpr Regime kRegimes[] = {Regime::Toggle, Regime::Habit, Regime::Mixed, Regime::Demo};
const char* regimeName(Regime regime);

struct WorkloadSpec {
    Regime regime = Regime::Mixed;
    int windows = 8;  // open at the start
    int switches = 2000;
    double altTabShare = 1.0;  // the rest are made by mouse from the start
    // Windows whose title counts: "(N) " before it, N moving on every few
    // seconds, switches or not. The user's switches are the same whatever
    // the share.
    double countingShare = 0.0;
    uint64_t seed = 1;
};

constexpr double kCountTickSeconds = 5.0;  // mean time between two counts of a window

Trace generateWorkload(const WorkloadSpec& desc);
