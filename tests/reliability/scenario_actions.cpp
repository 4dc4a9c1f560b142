// What the user and the system do between cycles of the loop.
#include "reliability/random_scenario.h"

#include "hook/alt_mask.h"
#include "hook/hook_handle.h"
#include "hook/switch_signals.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kMostWindows = 24;

const std::vector<std::wstring> kDemoImages = {
    L"C:\\Windows\\System32\\notepad.exe",
    L"C:\\Windows\\System32\\mspaint.exe",
    L"C:\\Windows\\explorer.exe",
};

// Other programs, and paths that test the cutting of executable names.
const std::vector<std::wstring> kOtherImages = {
    L"C:\\Windows\\System32\\calc.exe",
    L"C:\\Apps\\NOTEPAD.EXE",
    L"C:/tools/app.exe",
    L"C:\\Apps\\my.tool.exe",
    L"C:\\Apps\\.hidden.exe",
    L"C:\\Apps\\tool",
    L"C:\\Apps\\mspaint\u012Eexe",
    L"C:\\Program Files\\Velmora\\VelmoraDemo.exe",
    L"C:\\" + std::wstring(300, L'p') + L"\\long.exe",
};

const std::vector<std::wstring> kOrdinaryTitles = {
    L"Untitled - Notepad",
    L"notes.txt - Notepad",
    L"Untitled - Paint",
    L"photo.png - Paint",
    L"File Explorer",
    L"Documents",
    L"Downloads",
    L"Calculator",
    L"Report - Word",
    L"Caf\u00e9 menu",
    L"\u041f\u0440\u0438\u0432\u0435\u0442",
};

const std::vector<std::wstring> kAwkwardTitles = {
    L"",
    L"Task View",
    L"PowerToys.PowerLauncher",
    L"Program Manager",
    L"Microsoft Text Input Application",
    L"Microsoft Text Input Application ",
    L"Windows Shell Experience Host",
    std::wstring(300, L't'),
};

// Titles outside the ANSI code page: pairs that read the same through it,
// and emoji as the two UTF-16 units Windows holds them in.
const std::vector<std::wstring> kTitlesOutsideTheCodePage = {
    L"\u0411\u044e\u0434\u0436\u0435\u0442 - Doc",  // Cyrillic
    L"\u0420\u0430\u0441\u0445\u043e\u0434 - Doc",
    L"\u5831\u544a\u66f8 - Doc",  // Japanese
    L"\u8a08\u753b\u66f8 - Doc",
    L"\u03a3\u03c7\u03ad\u03b4\u03b9\u03bf - Doc",  // Greek
    L"Chat \xD83D\xDE00",
    L"Chat \xD83D\xDE0E",
};

// Titles that count, as build tools, downloads and unread mail do; "{}" is
// the count.
const std::vector<std::wstring> kCountingTitles = {
    L"Build {}%",
    L"({}) Inbox - Mail",
    L"Downloading {}%",
    L"\u0421\u0431\u043e\u0440\u043a\u0430 {}%",  // Cyrillic "Build"
    L"\xD83D\xDCE5 {} new",                       // an inbox emoji
};

const std::vector<std::wstring> kOrdinaryClasses = {L"SimWindow", L"Notepad", L"MSPaintApp",
                                                    L"CabinetWClass"};

const std::vector<std::wstring> kAwkwardClasses = {
    L"ApplicationFrameWindow",
    L"MSCTFIME UI",
    L"Windows.UI.Core.CoreWindow",
    L"TextInputWindowClass",
    L"#32770",
    L"Shell_TrayWnd",
    L"Progman",
    L"WorkerW",
};

const std::vector<DWORD> kAltKeys = {VK_MENU, VK_LMENU, VK_RMENU};

std::string handleText(HWND handle) {
    std::ostringstream text;
    text << handle;
    return text.str();
}

std::wstring countedTitle(const ScenarioWindow& window) {
    std::wstring title = window.countingTitle;
    title.replace(title.find(L"{}"), 2, std::to_wstring(window.count));
    return title;
}

std::string nameOf(const ScenarioWindow& window) {
    std::ostringstream text;
    text << window.handle << " \"" << narrow(window.title.substr(0, 40)) << "\"";
    return text.str();
}

}  // namespace

DWORD RandomScenario::processFor(const std::wstring& imagePath) {
    for (const Process& process : processes_) {
        if (process.imagePath == imagePath && chance(0.4)) return process.id;
    }
    sim::ProcessSpec started;
    started.imagePath = imagePath;
    started.elevated = chance(0.15);  // started "as administrator"
    const DWORD id = sim::addProcess(started);
    processes_.push_back({id, imagePath});
    return id;
}

ScenarioWindow* RandomScenario::someWindow() {
    forgetClosedWindows(desktop_);
    if (desktop_.windows.empty()) return nullptr;
    return &desktop_.windows[static_cast<size_t>(below(static_cast<int>(desktop_.windows.size())))];
}

ScenarioWindow* RandomScenario::someVisibleWindow() {
    forgetClosedWindows(desktop_);
    std::vector<ScenarioWindow*> visible;
    for (ScenarioWindow& window : desktop_.windows) {
        if (!window.hidden) visible.push_back(&window);
    }
    return visible.empty() ? nullptr : pickFrom(visible);
}

void RandomScenario::openWindow() {
    forgetClosedWindows(desktop_);
    if (static_cast<int>(desktop_.windows.size()) >= kMostWindows) {
        closeWindow();
        return;
    }
    const std::wstring image = chance(0.7) ? pickFrom(kDemoImages) : pickFrom(kOtherImages);
    ScenarioWindow window;
    window.processId = processFor(image);
    window.title = chance(0.85) ? pickFrom(kOrdinaryTitles) : pickFrom(kAwkwardTitles);
    window.className = chance(0.9) ? pickFrom(kOrdinaryClasses) : pickFrom(kAwkwardClasses);
    window.hidden = chance(0.05);
    window.toolWindow = chance(0.05);
    window.desktop = chance(0.1) ? 1 - desktop_.currentDesktop : desktop_.currentDesktop;
    sim::WindowSpec desc;
    desc.title = window.title;
    desc.className = window.className;
    desc.processId = window.processId;
    desc.desktop = window.desktop;
    if (window.hidden) desc.style = WS_OVERLAPPEDWINDOW;
    if (window.toolWindow) desc.exStyle = WS_EX_TOOLWINDOW | (chance(0.5) ? WS_EX_APPWINDOW : 0);
    // A program with a box up owns no other window meanwhile.
    ScenarioWindow* owner = chance(0.05) ? someWindow() : nullptr;
    if (owner != nullptr && owner->box == Box::None &&
        boxOf(desktop_, owner->handle, Box::Modal) == nullptr &&
        boxOf(desktop_, owner->handle, Box::Modeless) == nullptr) {
        desc.owner = owner->handle;
        window.owned = true;
        window.owner = owner->handle;
    }
    window.handle = sim::addWindow(desc);
    desktop_.windows.push_back(window);
    note("open " + nameOf(window));
    if (!window.hidden && chance(0.7)) userClicks(window.handle);
}

// Another window of the front window's program and title: the two share what
// a double press teaches, and one may learn the other.
void RandomScenario::openWindowWithTheFrontTitle() {
    forgetClosedWindows(desktop_);
    const ScenarioWindow* front = findWindow(desktop_, GetForegroundWindow());
    if (front == nullptr || static_cast<int>(desktop_.windows.size()) >= kMostWindows) {
        openWindow();
        return;
    }
    ScenarioWindow window;
    window.processId = front->processId;
    // A process that ends once opened takes this window with it.
    window.vanishArmed =
        std::find(processesEndingOnceOpened_.begin(), processesEndingOnceOpened_.end(),
                  window.processId) != processesEndingOnceOpened_.end();
    window.title = front->title;
    window.className = front->className;
    window.desktop = desktop_.currentDesktop;
    sim::WindowSpec desc;
    desc.title = window.title;
    desc.className = window.className;
    desc.processId = window.processId;
    desc.desktop = window.desktop;
    window.handle = sim::addWindow(desc);
    desktop_.windows.push_back(window);
    note("open another " + nameOf(window));
    if (chance(0.5)) userClicks(window.handle);
}

// Another program opens a window behind every other one, without taking the
// front: only a switch that sees the windows as they are can reach it.
void RandomScenario::openWindowBehind() {
    forgetClosedWindows(desktop_);
    if (static_cast<int>(desktop_.windows.size()) >= kMostWindows) {
        closeWindow();
        return;
    }
    ScenarioWindow window;
    window.processId = processFor(chance(0.7) ? pickFrom(kDemoImages) : pickFrom(kOtherImages));
    window.title = pickFrom(kOrdinaryTitles);
    window.className = pickFrom(kOrdinaryClasses);
    window.desktop = desktop_.currentDesktop;
    sim::WindowSpec desc;
    desc.title = window.title;
    desc.className = window.className;
    desc.processId = window.processId;
    desc.desktop = window.desktop;
    window.handle = sim::addWindow(desc);
    SetWindowPos(window.handle, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    desktop_.windows.push_back(window);
    ++tally_.openedBehind;
    note("open behind " + nameOf(window));
}

// Between two presses the windows change without the front changing: one
// opens behind, one takes another title (the window in front too, or the
// window the switching started from counts on), or one closes; then
// Alt+Tab, once or twice.
void RandomScenario::changeWindowsThenAltTab() {
    const int roll = below(5);
    forgetClosedWindows(desktop_);
    ScenarioWindow* origin =
        loop_.chainActive ? findWindow(desktop_, loop_.snapshotOwner) : nullptr;
    if (roll == 4 && origin != nullptr) {
        retitleAsProgramsDo(*origin);
    } else if (roll == 0 || roll == 4) {
        openWindowBehind();
    } else if (roll == 1) {
        retitleWindow();
    } else if (roll == 2) {
        ScenarioWindow* front = findWindow(desktop_, GetForegroundWindow());
        if (front != nullptr) {
            front->title = pickFrom(kOrdinaryTitles);
            front->countingTitle.clear();
            note("retitle the window in front " + nameOf(*front));
            sim::setTitle(front->handle, front->title);
        }
    } else {
        ScenarioWindow* window = someWindow();
        if (window != nullptr && window->handle != GetForegroundWindow()) {
            note("close behind " + nameOf(*window));
            closeAsItsProgramDoes(window->handle);
        }
    }
    if (failure_.empty()) pressAltTab(chance(0.6) ? 1 : 2, false);
}

// The shell's own windows: the desktop (the shell window) and the taskbar,
// whose empty title makes it no switch origin.
void RandomScenario::openDesktopFurniture() {
    forgetClosedWindows(desktop_);
    if (desktop_.shellWindow == nullptr && chance(0.8)) {
        ScenarioWindow shell;
        shell.title = L"Program Manager";
        shell.className = L"Progman";
        shell.processId = processFor(L"C:\\Windows\\explorer.exe");
        sim::WindowSpec desc;
        desc.title = shell.title;
        desc.className = shell.className;
        desc.processId = shell.processId;
        shell.handle = sim::addWindow(desc);
        sim::setShellWindow(shell.handle);
        desktop_.shellWindow = shell.handle;
        desktop_.windows.push_back(shell);
        note("the shell opens the desktop " + nameOf(shell));
    }
    if (chance(0.8)) {
        ScenarioWindow taskbar;
        taskbar.className = L"Shell_TrayWnd";
        taskbar.processId = processFor(L"C:\\Windows\\explorer.exe");
        sim::WindowSpec desc;
        desc.className = taskbar.className;
        desc.processId = taskbar.processId;
        taskbar.handle = sim::addWindow(desc);
        desktop_.windows.push_back(taskbar);
        note("the shell opens a taskbar " + nameOf(taskbar));
    }
}

// The system gives the foreground to the next window, to the taskbar, or to none.
void RandomScenario::activateNextWindow(HWND leaving) {
    if (GetForegroundWindow() != leaving && GetForegroundWindow() != nullptr) return;
    if (chance(0.2)) {
        sim::clearForeground();
        return;
    }
    forgetClosedWindows(desktop_);
    for (HWND handle : sim::zOrder()) {
        const ScenarioWindow* window = findWindow(desktop_, handle);
        if (handle == leaving || window == nullptr || window->hidden) continue;
        if (window->desktop != desktop_.currentDesktop) continue;
        userClicks(handle);
        return;
    }
    sim::clearForeground();
}

void RandomScenario::closeWindow() {
    ScenarioWindow* window = someWindow();
    if (window == nullptr) return;
    const HWND handle = window->handle;
    note("close " + nameOf(*window));
    closeAsItsProgramDoes(handle);
    activateNextWindow(handle);
}

// A window the loop has learned as a successor closes while the record that
// names it lives on: the next double presses from its owner must move on.
void RandomScenario::closeLearnedSuccessor() {
    std::vector<HWND> successors;
    for (const TransitionRecord& record : loop_.transitions) {
        if (isOpen(record.to.handle)) successors.push_back(record.to.handle);
    }
    if (successors.empty()) {
        closeWindow();
        return;
    }
    const HWND handle = pickFrom(successors);
    note("close the learned successor " + handleText(handle));
    ++tally_.successorsClosed;
    sim::destroyWindow(handle);
    activateNextWindow(handle);
}

// A box is minimised and restored with its owner, never alone.
void RandomScenario::minimiseWindow() {
    ScenarioWindow* window = someVisibleWindow();
    if (window == nullptr || window->box != Box::None) return;
    const HWND handle = window->handle;
    note("minimise " + nameOf(*window));
    sim::setMinimised(handle, true);
    if (GetForegroundWindow() == handle) activateNextWindow(handle);
}

void RandomScenario::restoreWindow() {
    ScenarioWindow* window = someVisibleWindow();
    if (window == nullptr || window->box != Box::None) return;
    const bool activate = chance(0.7);
    note(std::string(activate ? "restore and activate " : "restore ") + nameOf(*window));
    if (activate)
        userClicks(window->handle);
    else
        sim::setMinimised(window->handle, false);
}

void RandomScenario::retitleWindow() {
    ScenarioWindow* window = someWindow();
    if (window == nullptr) return;
    window->title = chance(0.8) ? pickFrom(kOrdinaryTitles) : pickFrom(kAwkwardTitles);
    window->countingTitle.clear();
    note("retitle " + nameOf(*window));
    sim::setTitle(window->handle, window->title);
}

// A listed window retitles itself as programs do: its count moves on, or it
// names something in a script outside the ANSI code page, or an ordinary
// name. Now and then it is the window the switching started from, whose
// corrections go on under the title the chain began with.
void RandomScenario::retitleListedWindow() {
    forgetClosedWindows(desktop_);
    ScenarioWindow* window = nullptr;
    if (loop_.chainActive && chance(0.4)) window = findWindow(desktop_, loop_.snapshotOwner);
    if (window == nullptr && !loop_.windowList.empty()) {
        window = findWindow(desktop_, pickFrom(loop_.windowList).handle);
    }
    if (window == nullptr) return;
    retitleAsProgramsDo(*window);
}

void RandomScenario::retitleAsProgramsDo(ScenarioWindow& window) {
    const int roll = below(10);
    if (roll < 5 || !window.countingTitle.empty()) {
        if (window.countingTitle.empty() || chance(0.05)) {
            window.countingTitle = pickFrom(kCountingTitles);
            window.count = between(0, 99);
        }
        window.count += 1;
        window.title = countedTitle(window);
    } else if (roll < 8) {
        window.title = pickFrom(kTitlesOutsideTheCodePage);
    } else {
        window.title = pickFrom(kOrdinaryTitles);
    }
    note("retitle as programs do " + nameOf(window));
    sim::setTitle(window.handle, window.title);
}

// A window goes to the other desktop with the boxes it owns.
void RandomScenario::moveWindowToOtherDesktop() {
    ScenarioWindow* window = someWindow();
    if (window == nullptr) return;
    const HWND root = rootOwner(desktop_, window->handle);
    window = findWindow(desktop_, root);
    const int desktop = 1 - window->desktop;
    note("move to desktop " + std::to_string(desktop) + ": " + nameOf(*window));
    for (ScenarioWindow& member : desktop_.windows) {
        if (!inGroupOf(desktop_, member.handle, root)) continue;
        member.desktop = desktop;
        sim::moveToDesktop(member.handle, desktop);
    }
}

void RandomScenario::switchVirtualDesktop() {
    desktop_.currentDesktop = 1 - desktop_.currentDesktop;
    note("switch to virtual desktop " + std::to_string(desktop_.currentDesktop));
    sim::setCurrentDesktop(desktop_.currentDesktop);
    activateNextWindow(GetForegroundWindow());
}

void RandomScenario::clickSomeWindow() {
    ScenarioWindow* window = someVisibleWindow();
    if (window == nullptr) return;
    note("click " + nameOf(*window));
    userClicks(window->handle);
}

void RandomScenario::pressAndExpect(DWORD key, bool down, bool swallowed, const char* what) {
    if (userPresses(key, down) != swallowed) {
        fail(std::string(what) + (swallowed ? " reached the window in front" : " was swallowed"));
    }
}

void RandomScenario::altTab() {
    pressAltTab(1, false);
}

void RandomScenario::altTabTab() {
    pressAltTab(2, false);
}

void RandomScenario::altTabWaitTab() {
    pressAltTab(2, true);
}

// Alt held, Tab pressed once or twice, Alt released; slowly: the loop runs
// between the two Tabs, so the second may come after the switch.
void RandomScenario::pressAltTab(int presses, bool slowly) {
    const DWORD alt = pickFrom(kAltKeys);
    note(std::string(presses == 1 ? "Alt+Tab" : slowly ? "Alt+Tab, wait, Tab" : "Alt+Tab+Tab"));
    pressAndExpect(alt, true, false, "Alt going down");
    for (int press = 0; press < presses && failure_.empty(); ++press) {
        if (press > 0 && slowly) cycles(between(1, 4));
        pressAndExpect(VK_TAB, true, true, "Tab with Alt held");
        pressAndExpect(VK_TAB, false, false, "Tab going up");
        checkSignals("after a Tab");
        if (slowly) waitForHookThread();
    }
    releaseAlt(alt);
}

// The Alt key-up may be held back until the hook thread has sent the mask;
// once it has, Alt is up and the window in front is not in its menu.
void RandomScenario::releaseAlt(DWORD alt) {
    userPresses(alt, false);
    waitForHookThread();
    if (sim::keyIsDown(alt)) fail("Alt stayed down: its key-up was held back and never sent");
    const HWND front = GetForegroundWindow();
    if (front != nullptr && sim::inMenuMode(front)) fail("the window in front went into its menu");
}

void RandomScenario::waitForHookThread() {
    if (!waitUntil(sim::hookThreadsIdle)) fail("the hook thread did not send its keys");
}

// Alt let go a moment before Tab.
void RandomScenario::rolledAltTab() {
    const DWORD alt = pickFrom(kAltKeys);
    note("rolled Alt+Tab");
    pressAndExpect(alt, true, false, "Alt going down");
    pressAndExpect(VK_TAB, true, true, "Tab with Alt held");
    if (chance(0.5)) waitForHookThread();  // the mask before the Alt key-up, or after it
    releaseAlt(alt);
    pressAndExpect(VK_TAB, false, false, "Tab going up");
    checkSignals("after a rolled Alt+Tab");
}

// Alt held and Tab held with the keyboard's repeat (after 250 to 1000 ms,
// then every 33 to 400 ms), the loop running meanwhile: every repeat is
// swallowed, and none that comes within a second of the last is counted (a
// walkthrough step may pause the loop, and the clock, longer than a keyboard
// waits). Now and then the hook's own keys arrive late, after Alt is up, and
// change nothing.
void RandomScenario::holdAltTab() {
    constexpr int64_t kKeyboardsLongestWait = 1'000'000'000;
    const DWORD alt = pickFrom(kAltKeys);
    const int repeats = between(1, 40);
    note("Alt+Tab held for " + std::to_string(repeats) + " repeats");
    pressAndExpect(alt, true, false, "Alt going down");
    pressAndExpect(VK_TAB, true, true, "Tab with Alt held");
    int64_t lastTabDown = sim::now();
    waitForHookThread();
    sim::advance(between(250, 1000) * 1'000'000LL);
    const int period = between(33, 400);
    for (int repeat = 0; repeat < repeats && failure_.empty(); ++repeat) {
        const int32_t before = switchSignals.pressCount.load();
        const bool asTheKeyboardRepeats = sim::now() - lastTabDown <= kKeyboardsLongestWait;
        lastTabDown = sim::now();
        pressAndExpect(VK_TAB, true, true, "a repeated Tab with Alt held");
        if (asTheKeyboardRepeats && switchSignals.pressCount.load() > before) {
            fail("a repeated Tab was counted");
        }
        if (chance(0.3)) cycles(1);
        sim::advance(period * 1'000'000LL);
    }
    pressAndExpect(VK_TAB, false, false, "Tab going up");
    releaseAlt(alt);
    if (chance(0.3)) ownKeysAfterAltUp();
}

void RandomScenario::ownKeysAfterAltUp() {
    const int32_t presses = switchSignals.pressCount.load();
    const uint8_t altHeld = switchSignals.altHeld.load();
    keybd_event(kMaskKey, 0, 0, kMaskSignature);
    keybd_event(kMaskKey, 0, KEYEVENTF_KEYUP, kMaskSignature);
    if (switchSignals.pressCount.load() != presses || switchSignals.altHeld.load() != altHeld) {
        fail("the hook's own keys after Alt was up changed the signals");
    }
}

void RandomScenario::typeTabWithoutAlt() {
    note("type Tab");
    pressAndExpect(VK_TAB, true, false, "Tab without Alt");
    pressAndExpect(VK_TAB, false, false, "Tab going up");
}

void RandomScenario::requestDemoOrder() {
    note("Demo Order");
    switchSignals.demoOrderRequested = 1;
}

void RandomScenario::letTimePass() {
    const int roll = below(100);
    if (roll < 60) {
        note("wait");
        cycles(between(1, 12));
    } else if (roll < 97) {
        const int64_t pause = between(1, 2'000) * kMs;
        note("time passes: " + std::to_string(pause / kMs) + " ms");
        sim::advance(pause);
    } else {
        note("time passes: two minutes");
        sim::advance(125'000 * kMs);
    }
}

void RandomScenario::injectFault() {
    ++tally_.faults;
    ScenarioWindow* window = someWindow();
    const int roll = below(8);
    if (roll == 7 || window == nullptr) {
        changeForegroundRules();
        return;
    }
    if (roll == 0) {
        // A box that went on its own would leave its owner disabled for good.
        if (window->box != Box::None) return;
        const int queries = between(0, 40);
        note("vanish after " + std::to_string(queries) + " queries: " + nameOf(*window));
        window->vanishArmed = true;
        sim::vanishAfterQueries(window->handle, queries);
    } else if (roll == 1) {
        window->failTitle = !window->failTitle;
        note(std::string(window->failTitle ? "fail" : "mend") + " title reads: " + nameOf(*window));
        sim::failTitleReads(window->handle, window->failTitle);
    } else if (roll == 2) {
        window->failDesktop = !window->failDesktop;
        note(std::string(window->failDesktop ? "fail" : "mend") +
             " desktop query: " + nameOf(*window));
        sim::failDesktopQuery(window->handle, window->failDesktop);
    } else if (roll == 3) {
        window->failClass = !window->failClass;
        note(std::string(window->failClass ? "fail" : "mend") + " class reads: " + nameOf(*window));
        sim::failClassReads(window->handle, window->failClass);
    } else if (roll == 6) {
        endProcessOnceOpened(window->processId);
    } else if (roll == 4) {
        const bool openable = chance(0.3);
        note(std::string(openable ? "process opens again: " : "process cannot be opened: ") +
             nameOf(*window));
        sim::setProcessOpenable(window->processId, openable);
    } else {
        const bool readable = chance(0.3);
        note(std::string(readable ? "path readable again: " : "path unreadable: ") +
             nameOf(*window));
        sim::setProcessPathReadable(window->processId, readable);
    }
}

void RandomScenario::endSomeProcess() {
    ScenarioWindow* window = someWindow();
    if (window == nullptr) return;
    const HWND front = GetForegroundWindow();
    const DWORD processId = window->processId;
    note("process ends: " + nameOf(*window));
    sim::endProcess(processId);
    processes_.erase(
        std::remove_if(processes_.begin(), processes_.end(),
                       [&](const Process& process) { return process.id == processId; }),
        processes_.end());
    if (!isOpen(front)) activateNextWindow(front);
}

// The process ends the next time it is opened, in the middle of reading its
// name; its windows may go at any query from now on, and no window of ours
// joins it.
void RandomScenario::endProcessOnceOpened(DWORD processId) {
    note("process ends once opened: " + std::to_string(processId));
    sim::endProcessOnceOpened(processId);
    processesEndingOnceOpened_.push_back(processId);
    for (ScenarioWindow& window : desktop_.windows) {
        if (window.processId == processId) window.vanishArmed = true;
    }
    processes_.erase(
        std::remove_if(processes_.begin(), processes_.end(),
                       [&](const Process& process) { return process.id == processId; }),
        processes_.end());
}

// Explorer restarts (a crash, an update), stays away for a while, or comes
// back between two questions of a refresh; or the virtual-desktop manager
// fails every question, new ones too.
void RandomScenario::restartExplorer() {
    const int roll = below(4);
    if (roll == 0) {
        note("Explorer restarts");
        sim::restartShell();
    } else if (roll == 1) {
        note("Explorer ends");
        sim::stopShell();
    } else if (roll == 2) {
        const int questions = between(1, 12);
        note("Explorer restarts after " + std::to_string(questions) + " more desktop questions");
        sim::restartShellAfterDesktopQueries(questions);
    } else {
        // A manager cut off from the shell, or one that fails for no reason
        // it tells.
        desktop_.managerFails = !desktop_.managerFails;
        const HRESULT failure = chance(0.5) ? RPC_E_DISCONNECTED : E_FAIL;
        note(std::string(desktop_.managerFails ? "fail" : "mend") + " every desktop question");
        sim::failEveryDesktopQuery(desktop_.managerFails ? failure : S_OK);
    }
}

// No window in front for a while, as on a locked workstation.
void RandomScenario::lockWorkstation() {
    note("lock the workstation");
    sim::clearForeground();
    cycles(between(1, 5));
}

// The machine sleeps and resumes, and the program asks for a fresh hook one
// or more times (its listening window is not part of these runs). Windows may
// have taken the hook away meanwhile; if it has not, the user presses Alt+Tab
// while the hook is being replaced. Either way exactly one hook is left.
void RandomScenario::sleepAndResume() {
    const bool takenAway = chance(0.5);
    const int requests = between(1, 3);
    note(std::string("sleep and resume, the hook ") + (takenAway ? "taken away" : "still there") +
         ", " + std::to_string(requests) + " request(s) for a fresh one");
    if (takenAway) sim::takeHooksAway();
    for (int i = 0; i < requests; ++i) requestKeyboardHookRenewal();
    if (!takenAway) pressAltTab(1, false);
    const bool settled = waitUntil([] {
        return sim::installedHooks() == 1 && sim::hookThreadsIdle() &&
               sim::threadsWaitingForMessages() == 1;
    });
    if (!settled) fail("not exactly one hook in place after a resume");
}

// Messages for the main thread (as the tray's would be): the loop takes one a
// cycle, and a due switch waits until the queue is empty.
void RandomScenario::postMessagesToTheLoop() {
    const int messages = between(1, 4);
    note("post " + std::to_string(messages) + " messages to the loop's thread");
    for (int i = 0; i < messages; ++i) PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
}
