#include "engine/engine_scenario.h"

#include "app/purchase_prompts.h"
#include "hook/switch_signals.h"

namespace {

constexpr int kCyclesToLand = 100;
constexpr int kCyclesToRun = 100'000;
int counted = 0;

LRESULT CALLBACK countingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) ++counted;
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

HWND EngineScenario::openNotepad(const std::wstring& title) {
    return sim::addAppWindow(title, kNotepadPath);
}

HWND EngineScenario::openPaint(const std::wstring& title) {
    return sim::addAppWindow(title, kPaintPath);
}

HWND EngineScenario::openExplorer(const std::wstring& title) {
    return sim::addAppWindow(title, kExplorerPath);
}

HWND EngineScenario::openBehind(const std::wstring& title, const std::wstring& imagePath) {
    const HWND window = sim::addAppWindow(title, imagePath);
    SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(sim::zOrder().back(), window) << "the window did not open behind every other";
    return window;
}

HWND EngineScenario::openDesktopPart(const std::wstring& title, const std::wstring& className) {
    sim::WindowSpec desc;
    desc.title = title;
    desc.className = className;
    desc.processId = sim::addProcess(kExplorerPath);
    return sim::addWindow(desc);
}

void EngineScenario::startWith(HWND front) {
    sim::clickWindow(front);
    setUpSwitchLoop(loop, showIdlePrompts);
    ASSERT_TRUE(hookThreadReady()) << "the hook thread did not get its hook in place";
    cycle();
}

void EngineScenario::cycle() {
    runSwitchCycle(loop);
}

void EngineScenario::cycles(int count) {
    for (int i = 0; i < count; ++i) cycle();
}

void EngineScenario::click(HWND window) {
    sim::clickWindow(window);
    cycle();
}

void EngineScenario::altTab() {
    sim::pressKey(VK_MENU, true);
    EXPECT_TRUE(sim::pressKey(VK_TAB, true)) << "Alt+Tab reached the foreground window";
    sim::pressKey(VK_TAB, false);
    sim::pressKey(VK_MENU, false);
    waitForHookThread();
}

void EngineScenario::doubleAltTab() {
    sim::pressKey(VK_MENU, true);
    for (int press = 0; press < 2; ++press) {
        EXPECT_TRUE(sim::pressKey(VK_TAB, true)) << "Alt+Tab reached the foreground window";
        sim::pressKey(VK_TAB, false);
    }
    sim::pressKey(VK_MENU, false);
    waitForHookThread();
}

void EngineScenario::waitForHookThread() {
    ASSERT_TRUE(waitUntil(sim::hookThreadsIdle)) << "the hook thread did not send its keys";
}

void EngineScenario::letSwitchLand() {
    for (int i = 0; i < kCyclesToLand && switchSignals.switchPending.load() != 0; ++i) cycle();
    ASSERT_EQ(switchSignals.switchPending.load(), 0) << "the switch was never dispatched";
    cycle();
}

HWND EngineScenario::press() {
    altTab();
    letSwitchLand();
    return front();
}

HWND EngineScenario::doublePress() {
    doubleAltTab();
    letSwitchLand();
    return front();
}

void EngineScenario::runUntil(int64_t clock) {
    for (int i = 0; i < kCyclesToRun && sim::now() < clock; ++i) cycle();
    ASSERT_GE(sim::now(), clock) << "the loop stopped pausing";
}

HWND EngineScenario::front() const {
    return GetForegroundWindow();
}

int EngineScenario::cuesShownOn(HWND window) const {
    int cues = 0;
    const std::vector<sim::ShowCall>& calls = sim::showCalls();
    for (size_t i = 0; i + 1 < calls.size(); ++i) {
        const bool minimised = calls[i].window == window && calls[i].command == SW_MINIMIZE;
        // The owner of the popup in front comes back without being activated.
        const bool restored =
            calls[i + 1].window == window &&
            (calls[i + 1].command == SW_RESTORE || calls[i + 1].command == SW_SHOWNOACTIVATE);
        if (minimised && restored) ++cues;
    }
    return cues;
}

size_t EngineScenario::foregroundRequestsSoFar() const {
    return sim::foregroundRequests().size();
}

std::vector<sim::MessageBoxRecord> EngineScenario::boxesWithFlags(UINT flags) const {
    std::vector<sim::MessageBoxRecord> boxes;
    for (const sim::MessageBoxRecord& box : sim::messageBoxes()) {
        if (box.flags == flags) boxes.push_back(box);
    }
    return boxes;
}

void EngineScenario::recordIdlePrompts() {
    sim::answerMessageBoxes([this](const sim::MessageBoxRecord& box) {
        if (box.flags == kIdlePromptFlags) idlePromptTimes.push_back(sim::now());
        return IDNO;
    });
}

void EngineScenario::expectPromptsTwoMinutesAfter(int64_t lastSwitch) {
    runUntil(lastSwitch + 120 * kSeconds - 1);
    EXPECT_TRUE(idlePromptTimes.empty())
        << "the prompts came before two minutes had passed since the switch";
    runUntil(lastSwitch + 121 * kSeconds);
    ASSERT_EQ(idlePromptTimes.size(), 2u) << "the purchase question, then the trial question";
    EXPECT_GE(idlePromptTimes[0], lastSwitch + 120 * kSeconds);
    EXPECT_LT(idlePromptTimes[0], lastSwitch + 120 * kSeconds + 100 * kMs);
}

HWND openCountingWindow() {
    counted = 0;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = countingProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"EngineTestCounter";
    RegisterClassExW(&windowClass);
    return CreateWindowExW(0, L"EngineTestCounter", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           windowClass.hInstance, nullptr);
}

int countedMessages() {
    return counted;
}
