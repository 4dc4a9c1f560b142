// What programs do with their dialogs and their own windows: Save As and
// Open, "Save changes?", a box over a box (Save As, then "Replace it?"),
// modal windows of other toolkits' classes, modeless Find boxes; and windows
// that close to the tray and come back.
#include "reliability/random_scenario.h"

#include <algorithm>
#include <sstream>

namespace {

const std::vector<std::wstring> kDialogTitles = {L"Save As", L"Open", L"Print", L"Options",
                                                 L"Page Setup"};
// Message boxes carry the program's name, or say what they ask.
const std::vector<std::wstring> kMessageBoxTitles = {L"Notepad", L"Paint", L"Confirm Save As",
                                                     L"Error"};
// Modal windows that WinForms, Qt and Swing make: owned popups of their own
// classes, their owner disabled.
const std::vector<std::wstring> kToolkitDialogTitles = {L"Settings", L"Export", L"Preferences"};
const std::vector<std::wstring> kToolkitDialogClasses = {
    L"WindowsForms10.Window.8.app.0.2bf8098_r6_ad1", L"Qt5152QWindowIcon", L"SunAwtDialog"};
const std::vector<std::wstring> kModelessTitles = {L"Find", L"Replace", L"Find and Replace"};
const std::vector<std::wstring> kNestedTitles = {L"Confirm Save As", L"Replace it?", L"Notepad"};

std::string nameOf(const ScenarioWindow& window) {
    std::ostringstream text;
    text << window.handle << " \"" << narrow(window.title.substr(0, 40)) << "\"";
    return text.str();
}

// A program's own window that can show a box or hide: no box itself, not
// the shell's furniture.
bool isProgramWindow(const ScenarioDesktop& desktop, const ScenarioWindow& window) {
    return window.box == Box::None && window.owner == nullptr &&
           window.handle != desktop.shellWindow && window.className != L"Shell_TrayWnd";
}

bool ownsABox(const ScenarioDesktop& desktop, HWND window) {
    return std::any_of(desktop.windows.begin(), desktop.windows.end(),
                       [&](const ScenarioWindow& other) { return other.owner == window; });
}

}  // namespace

bool RandomScenario::programHangs(DWORD processId) const {
    return std::find(hungProcesses_.begin(), hungProcesses_.end(), processId) !=
           hungProcesses_.end();
}

// A program opens a box over the window the user works in: over the last
// box of a chain of modal boxes where one is up (a box over a box), else a
// modal dialog, a message box, a modal window of another toolkit's class or
// a modeless box. A program with a modeless box up opens no modal one, and
// the other way round. A program that hangs opens nothing.
void RandomScenario::openDialog() {
    sim::letProgramsAnswer();  // the program takes what was posted to it first
    ScenarioWindow* chosen = someVisibleWindow();
    if (chosen == nullptr || programHangs(chosen->processId)) return;
    const HWND root = rootOwner(desktop_, chosen->handle);
    const ScenarioWindow* rootWindow = findWindow(desktop_, root);
    if (rootWindow == nullptr || !isProgramWindow(desktop_, *rootWindow)) return;
    if (boxOf(desktop_, root, Box::Modeless) != nullptr) return;
    ScenarioWindow box;
    box.processId = rootWindow->processId;
    box.desktop = rootWindow->desktop;
    box.owned = true;
    box.owner = root;
    box.className = L"#32770";
    if (const ScenarioWindow* innermost = innermostModalBox(desktop_, root)) {
        box.owner = innermost->handle;
        box.box = Box::Modal;
        box.title = pickFrom(kNestedTitles);
        box.handle = sim::openMessageBox(box.owner, box.title);
    } else if (ownsABox(desktop_, root)) {
        return;  // an owned window of another kind: no box over it
    } else {
        const int roll = below(100);
        box.box = roll < 80 ? Box::Modal : Box::Modeless;
        if (roll < 45) {
            box.title = pickFrom(kDialogTitles);
            box.handle = sim::openModalDialog(root, box.title);
        } else if (roll < 65) {
            box.title = pickFrom(kMessageBoxTitles);
            box.handle = sim::openMessageBox(root, box.title);
        } else if (roll < 80) {
            box.title = pickFrom(kToolkitDialogTitles);
            box.className = pickFrom(kToolkitDialogClasses);
            box.handle = sim::openModalDialog(root, box.title, box.className);
        } else {
            box.title = pickFrom(kModelessTitles);
            box.handle = sim::openModelessBox(root, box.title, box.className);
        }
    }
    if (box.handle == nullptr) return;
    desktop_.windows.push_back(box);
    note(std::string(box.box == Box::Modal ? "open the modal box " : "open the modeless box ") +
         nameOf(box) + " over " + nameOf(*findWindow(desktop_, box.owner)));
}

// The program ends one of its boxes: the last of a chain of modal boxes, or
// a modeless one. The owner of a modal one takes the keys again.
void RandomScenario::closeSomeDialog() {
    sim::letProgramsAnswer();
    forgetClosedWindows(desktop_);
    std::vector<HWND> boxes;
    for (const ScenarioWindow& window : desktop_.windows) {
        if (window.box != Box::None && boxOf(desktop_, window.handle, Box::Modal) == nullptr &&
            !programHangs(window.processId)) {
            boxes.push_back(window.handle);
        }
    }
    if (boxes.empty()) {
        openDialog();
        return;
    }
    const HWND box = pickFrom(boxes);
    note("close the box " + nameOf(*findWindow(desktop_, box)));
    sim::closeDialog(box);
}

// A window that closes as its program closes it: a box is ended as a box,
// so that its owner is enabled again.
void RandomScenario::closeAsItsProgramDoes(HWND window) {
    const ScenarioWindow* found = findWindow(desktop_, window);
    if (found != nullptr && found->box != Box::None) {
        // The boxes over it go first, as their program ends them.
        for (int depth = 0; depth < 64; ++depth) {
            const ScenarioWindow* innermost = innermostModalBox(desktop_, window);
            if (innermost == nullptr) break;
            sim::closeDialog(innermost->handle);
            forgetClosedWindows(desktop_);
        }
        sim::closeDialog(window);
        return;
    }
    sim::destroyWindow(window);
}

// A program hides its window ("close to the tray") or shows it again; now
// and then the window hidden is one the switcher has learned as a successor.
void RandomScenario::hideOrShowWindow() {
    sim::letProgramsAnswer();  // a show posted before the program hides comes first
    forgetClosedWindows(desktop_);
    std::vector<ScenarioWindow*> hidden;
    std::vector<ScenarioWindow*> shown;
    for (ScenarioWindow& window : desktop_.windows) {
        if (!isProgramWindow(desktop_, window) || ownsABox(desktop_, window.handle) ||
            programHangs(window.processId))
            continue;
        (window.hidden ? hidden : shown).push_back(&window);
    }
    if (!hidden.empty() && chance(0.5)) {
        ScenarioWindow* window = pickFrom(hidden);
        window->hidden = false;
        note("its program shows " + nameOf(*window) + " again");
        sim::setVisible(window->handle, true);
        return;
    }
    ScenarioWindow* window = shown.empty() ? nullptr : pickFrom(shown);
    if (chance(0.4)) {
        for (const TransitionRecord& record : loop_.transitions) {
            ScenarioWindow* successor = findWindow(desktop_, record.to.handle);
            if (successor != nullptr && !successor->hidden &&
                std::find(shown.begin(), shown.end(), successor) != shown.end()) {
                window = successor;
            }
        }
    }
    if (window == nullptr) return;
    window->hidden = true;
    note("its program hides " + nameOf(*window));
    sim::setVisible(window->handle, false);
}

// What a switch does with programs' boxes and hidden windows: a switch to a
// program with a modal box up leaves that box active, with the keys; a press
// from a window a listed window owns never brings that program forward; a
// window its program has hidden is never asked for, shown or left in front.
void RandomScenario::checkPopupFate(const ForegroundStart& start,
                                    const std::vector<sim::ForegroundRequest>& requests,
                                    const std::vector<sim::ShowCall>& shows) {
    const HWND before = start.foreground;
    const HWND front = GetForegroundWindow();
    checkHiddenLeftAlone(requests, shows);
    const HWND origin = rootOwner(desktop_, before);
    const ScenarioWindow* program = findWindow(desktop_, origin);
    if (origin != before && program != nullptr && shouldBeListed(desktop_, *program)) {
        ++tally_.pressesFromOwnedWindows;
        checkPressFromOwnedWindow(before, origin, requests);
    }
    if (front == before || front == nullptr) return;
    const ScenarioWindow* modal = innermostModalBox(desktop_, rootOwner(desktop_, front));
    if (modal == nullptr) return;
    // The box was asked for and the rules refused it: the owner may have
    // come forward by its restore; the refusal is judged elsewhere.
    const bool boxRefused = std::any_of(
        requests.begin(), requests.end(),
        [&](const sim::ForegroundRequest& r) { return r.window == modal->handle && !r.granted; });
    if (front != modal->handle && !boxRefused) {
        fail("the switch brought " + nameOf(*findWindow(desktop_, front)) +
             " forward while its program has the modal box " + nameOf(*modal) + " up");
    } else if (front == modal->handle) {
        ++tally_.switchesToAModalBox;
        if (sim::keyboardFocus() != front) {
            fail("the switch brought the modal box " + nameOf(*modal) +
                 " forward, but the keys go elsewhere");
        }
    }
}

void RandomScenario::checkHiddenLeftAlone(const std::vector<sim::ForegroundRequest>& requests,
                                          const std::vector<sim::ShowCall>& shows) {
    for (const sim::ForegroundRequest& request : requests) {
        const ScenarioWindow* window = findWindow(desktop_, request.window);
        if (window != nullptr && window->hidden) {
            fail("the switch asked for " + nameOf(*window) + ", which its program has hidden (" +
                 std::to_string(loop_.windowList.size()) + " windows listed)");
            return;
        }
    }
    for (const sim::ShowCall& show : shows) {
        const ScenarioWindow* window = findWindow(desktop_, show.window);
        if (window != nullptr && window->hidden) {
            fail("the switch showed " + nameOf(*window) + ", which its program has hidden");
            return;
        }
    }
    const ScenarioWindow* front = findWindow(desktop_, GetForegroundWindow());
    if (front != nullptr && front->hidden) {
        fail("after the switch the window in front is " + nameOf(*front) +
             ", which its program has hidden");
    }
}

// The press goes as from the owner: neither it nor another window of its
// program is asked for. A cue on the owner gives the foreground back to the
// window that was in front, and so that one may be asked for.
// An owned window that closes in the middle of the cycle (it vanishes while
// asked, or its program ends once opened) may be gone before the switch asks
// whom it belongs to, and a window that is gone belongs to nobody the system
// can name: the press then goes on from the lists of the window refreshed
// last, which may hold the owner as a candidate like any other window.
void RandomScenario::checkPressFromOwnedWindow(
    HWND before, HWND origin, const std::vector<sim::ForegroundRequest>& requests) {
    const bool wentOnFromAnotherWindow = !isOpen(before) && loop_.listsOwner != origin;
    for (const sim::ForegroundRequest& request : requests) {
        if (!wentOnFromAnotherWindow && request.window != before &&
            inGroupOf(desktop_, request.window, origin)) {
            fail("a press from " + nameOf(*findWindow(desktop_, before)) + ", owned by " +
                 nameOf(*findWindow(desktop_, origin)) + ", asked for " +
                 nameOf(*findWindow(desktop_, request.window)) + " of the same program");
            return;
        }
    }
    const HWND front = GetForegroundWindow();
    const bool askedBack =
        std::any_of(requests.begin(), requests.end(),
                    [&](const sim::ForegroundRequest& r) { return r.window == before; });
    // An owned window that closes hands the foreground to its owner.
    if (front != before && inGroupOf(desktop_, front, origin) && !askedBack && isOpen(before)) {
        fail("a press from " + nameOf(*findWindow(desktop_, before)) + ", owned by " +
             nameOf(*findWindow(desktop_, origin)) + ", brought " +
             nameOf(*findWindow(desktop_, front)) + " of the same program forward");
    }
}
