// What one intended switch cost the simulated user with one switcher, and
// how that user behaves: the same person for the program and both baselines.
#pragma once

#include <cstdint>
#include <vector>

// The user's habits.
constexpr int kMostCorrections = 5;           // double presses before giving up for the mouse
constexpr double kKeystrokeSeconds = 0.2;     // each key-down, and the final click
constexpr double kWrongWindowSeconds = 1.35;  // looking at a window that is not the target

struct UserModel {
    int64_t secondTabGapNs = 280'000'000;  // between the two Tabs of a correction
    uint64_t seed = 1;                     // the loop's polling phase at each key
};

struct SwitchOutcome {
    bool byKeyboard = false;  // false: made by mouse from the start, not scored
    int origin = -1;          // window the switch started from (trace index)
    int firstPick = -1;       // what the first Alt+Tab brought forward; -1: nothing
    bool firstPressHit = false;
    bool reached = false;  // by the keyboard, before the user gave up
    int tabs = 0;
    int gestures = 0;       // Alt+Tab gestures: a single or a double press each
    int keystrokes = 0;     // Alt and Tab key-downs, and 1 for a final click
    int wrongWindows = 0;   // gestures that left a window other than the target in front
    int stillGestures = 0;  // ... of which left the same window in front: nothing came forward
    double waitSeconds = 0;
    int sinceTaskChange = 0;

    double seconds() const {
        return keystrokes * kKeystrokeSeconds + wrongWindows * kWrongWindowSeconds + waitSeconds;
    }
};

using Outcomes = std::vector<SwitchOutcome>;
