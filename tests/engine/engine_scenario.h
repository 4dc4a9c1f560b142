// A person at the simulated desktop while the switch loop runs on this thread,
// one cycle at a time. Steps read as what the person does ("click notepad",
// "Alt+Tab") and what they see afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/switch_loop.h"
#include "support/desktop_test.h"

inline const std::wstring kNotepadPath = L"C:\\Windows\\System32\\notepad.exe";
inline const std::wstring kPaintPath = L"C:\\Windows\\System32\\mspaint.exe";
inline const std::wstring kExplorerPath = L"C:\\Windows\\explorer.exe";

constexpr int64_t kMs = 1'000'000;
constexpr int64_t kSeconds = 1'000 * kMs;
constexpr UINT kIdlePromptFlags = MB_YESNO | MB_TOPMOST | MB_SYSTEMMODAL;
constexpr UINT kNoticeFlags = MB_OK | MB_SYSTEMMODAL | MB_TOPMOST;

class EngineScenario : public DesktopTest {
protected:
    // Windows of the three demo applications and of any other program.
    HWND openNotepad(const std::wstring& title = L"Untitled - Notepad");
    HWND openPaint(const std::wstring& title = L"Untitled - Paint");
    HWND openExplorer(const std::wstring& title = L"File Explorer");
    HWND openApp(const std::wstring& title, const std::wstring& imagePath);

    // Set-up of the loop with that window in front, and the first cycle.
    void startWith(HWND front);
    // Set-up only; waits until the hook thread has installed its hook.
    void startLoop();
    void cycle();
    void cycles(int count);
    // The user brings the window forward by mouse; one cycle notices it.
    void click(HWND window);
    // Alt held, Tab pressed once or twice, Alt released.
    void altTab();
    void doubleAltTab();
    // Cycles until the raised switch has been dispatched, then one more so
    // that the loop notices the window that came forward.
    void letSwitchLand();
    // Idle cycles until the clock has reached the given reading.
    void runUntil(int64_t clock);

    HWND front() const;
    // Minimise-and-restore cues shown on the window so far.
    int cuesShownOn(HWND window) const;
    size_t foregroundRequestsSoFar() const;
    // Boxes with exactly these flags, in order.
    std::vector<sim::MessageBoxRecord> boxesWithFlags(UINT flags) const;

    SwitchLoopState loop;
    CapturedOutput output;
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
    HWND notepad = nullptr;
    HWND paint = nullptr;
    HWND explorer = nullptr;
};

// Posts to this thread's queue a message for a window of ours that counts
// what it is handed.
HWND openCountingWindow();
int countedMessages();
