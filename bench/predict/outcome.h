// What one intended switch cost the simulated user with one switcher, and
// how that user behaves: the same person for the program and both baselines.
#pragma once

#include <cstdint>
#include <vector>

// The user's habits.
constexpr int kMostCorrections = 5;  // double presses before giving up for the mouse

// The user's time, by the operators of the Keystroke-Level Model (Card, Moran
// and Newell, CACM 23(7), 1980), the same for every switcher.
constexpr double kKeystrokeSeconds = 0.2;  // K: a key-down or a mouse click, average skilled typist
constexpr double kLookSeconds = 1.35;      // M: looking at a window, or through the system's list
constexpr double kHomingSeconds = 0.4;     // H: the hand from the keyboard to the mouse
constexpr double kPointingSeconds = 1.1;   // P: pointing at a window with the mouse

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
    int gestures = 0;           // Alt+Tab gestures: a single or a double press each
    int keystrokes = 0;         // Alt and Tab key-downs, and 1 for a final click
    int wrongWindows = 0;       // gestures that left a window other than the target in front
    int listLooks = 0;          // searches of the system's list for the target
    bool endedByMouse = false;  // the keyboard did not reach the target: point and click
    int stillGestures = 0;      // ... of which left the same window in front: nothing came forward
    double waitSeconds = 0;
    int sinceTaskChange = 0;
    int recordsKept = 0;  // the program's learned records after the switch; 0 for the others
    int recordsMade = 0;  // corrections that began a record of the program's instead of moving one

    double seconds() const {
        const double mouse = endedByMouse ? kHomingSeconds + kPointingSeconds : 0.0;
        return keystrokes * kKeystrokeSeconds + (wrongWindows + listLooks) * kLookSeconds + mouse +
               waitSeconds;
    }
};

using Outcomes = std::vector<SwitchOutcome>;
