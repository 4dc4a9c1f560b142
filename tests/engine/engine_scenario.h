// A person at the simulated desktop while the switch loop runs on this thread,
// one cycle at a time. Steps read as what the person does ("click notepad",
// "Alt+Tab") and what they see afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/switch_loop.h"
#include "support/demo_app_paths.h"
#include "support/desktop_test.h"

// Written when the window a switch would bring forward is on another
// virtual desktop.
inline constexpr char kOtherDesktopLine[] = "The window is not on the current virtual desktop.\n";

class EngineScenario : public DesktopTest {
protected:
    // Windows of the three demo applications and of any other program.
    HWND openNotepad(const std::wstring& title = L"Untitled - Notepad");
    HWND openPaint(const std::wstring& title = L"Untitled - Paint");
    HWND openExplorer(const std::wstring& title = L"File Explorer");
    // Another program's window that opens behind every other one and leaves
    // the window in front where it is.
    HWND openBehind(const std::wstring& title, const std::wstring& imagePath);
    // A part of the desktop itself, a window of the shell's process: its
    // background (WorkerW), Program Manager (Progman), ...
    HWND openDesktopPart(const std::wstring& title, const std::wstring& className);

    // Set-up of the loop with that window in front, once the hook thread has
    // its hook in place, and the first cycle.
    void startWith(HWND front);
    void cycle();
    void cycles(int count);
    // The user brings the window forward by mouse; one cycle notices it.
    void click(HWND window);
    // Alt held, Tab pressed once or twice, Alt released.
    void altTab();
    void doubleAltTab();
    // Until the hook thread has sent what the hook asked of it (the Alt mask).
    void waitForHookThread();
    // Cycles until the raised switch has been dispatched, then one more so
    // that the loop notices the window that came forward.
    void letSwitchLand();
    // One Alt+Tab, or a double one, and the switch lands: the window in front then.
    HWND press();
    HWND doublePress();
    // Idle cycles until the clock has reached the given reading.
    void runUntil(int64_t clock);

    HWND front() const;
    // Minimise-and-restore cues shown on the window so far.
    int cuesShownOn(HWND window) const;
    size_t foregroundRequestsSoFar() const;
    // Boxes with exactly these flags, in order.
    std::vector<sim::MessageBoxRecord> boxesWithFlags(UINT flags) const;

    // From now on the idle prompts are answered No, and the clock reading at
    // which each came is kept in idlePromptTimes.
    void recordIdlePrompts();
    // Runs the loop to two minutes after the last switch and one second more:
    // both prompts come, and within one cycle of the two minutes, not before.
    void expectPromptsTwoMinutesAfter(int64_t lastSwitch);

    SwitchLoopState loop;
    CapturedOutput output;
    std::vector<int64_t> idlePromptTimes;
};

// The three demo applications open, one window each, explorer on top.
class DemoAppsScenario : public EngineScenario {
protected:
    void SetUp() override {
        EngineScenario::SetUp();
        notepad = openNotepad();
        paint = openPaint();
        explorer = openExplorer();
    }

public:
    // Public so that tables of cases can name a window by member pointer.
    HWND notepad = nullptr;
    HWND paint = nullptr;
    HWND explorer = nullptr;
};

// Posts to this thread's queue a message for a window of ours that counts
// what it is handed.
HWND openCountingWindow();
int countedMessages();
