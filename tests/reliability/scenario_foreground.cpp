// Who may move the foreground, and what became of it in each cycle.
//
// The scenario keeps its own account of what the rules depend on, from its
// own actions and the desktop's records alone: the rules in force (it set
// them), the lock of the program in front (it asked for it, and the user's
// Alt or click lifts it), the programs that stopped answering, and whether a
// key event of ours has come since the user's last input and the last
// foreground request (the desktop records every key event of ours and every
// request in order, each list on its own). Where the order of keys and
// requests within a cycle cannot be told, nothing is judged on it.
#include "reliability/random_scenario.h"

#include "hook/switch_signals.h"

#include <algorithm>
#include <sstream>

namespace {

constexpr int64_t kHungAfter = 5'000'000'000;  // the system calls a window hung after 5 s

std::string handleText(HWND handle) {
    std::ostringstream text;
    text << handle;
    return text.str();
}

template <typename T>
std::vector<T> since(const std::vector<T>& all, size_t from) {
    return std::vector<T>(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())),
                          all.end());
}

bool requested(const std::vector<sim::ForegroundRequest>& requests, HWND window, bool granted) {
    return std::any_of(requests.begin(), requests.end(), [&](const sim::ForegroundRequest& r) {
        return r.window == window && r.granted == granted;
    });
}

bool showsTheWindow(int command) {
    return command != SW_HIDE && command != SW_MINIMIZE && command != SW_SHOWMINIMIZED;
}

// The product restored or showed the window, or hid or minimised it.
bool shown(const std::vector<sim::ShowCall>& shows, HWND window, bool toShow) {
    return std::any_of(shows.begin(), shows.end(), [&](const sim::ShowCall& show) {
        return show.window == window && showsTheWindow(show.command) == toShow;
    });
}

bool contains(const std::vector<HWND>& handles, HWND handle) {
    return std::find(handles.begin(), handles.end(), handle) != handles.end();
}

}  // namespace

const char* rulesName(sim::ForegroundPolicy rules) {
    return rules == sim::ForegroundPolicy::Grant ? "wine" : "windows";
}

void RandomScenario::setForegroundPolicy(sim::ForegroundPolicy policy) {
    policy_ = policy;
    sim::setForegroundPolicy(policy);
}

// Keys of ours alone give leave; requests or the user's input alone end it;
// both in one stretch, in an order no record tells: unknown. The lists are
// read only where a verdict may need them, as they grow long.
void RandomScenario::followLeave() {
    const size_t keys = sim::syntheticKeys().size();
    const size_t requests = sim::foregroundRequests().size();
    const bool keysCame = keys > keysSeen_;
    const bool leaveEnded = requests > requestsSeen_ || inputSinceLeaveRead_;
    if (keysCame && leaveEnded) {
        leave_ = Leave::Unknown;
    } else if (keysCame) {
        leave_ = Leave::Given;
    } else if (leaveEnded) {
        leave_ = Leave::None;
    }
    keysSeen_ = keys;
    requestsSeen_ = requests;
    inputSinceLeaveRead_ = false;
}

// The hook thread may send its keys while the user's key is on its way:
// then no record tells which came last. A key-up, which ends every press,
// is followed closely; a key-down only noted.
bool RandomScenario::userPresses(DWORD key, bool down) {
    const bool alt = key == VK_MENU || key == VK_LMENU || key == VK_RMENU;
    if (alt && down) lockedBy_ = 0;
    if (down) {
        inputSinceLeaveRead_ = true;
        return sim::pressKey(key, down);
    }
    followLeave();
    const bool swallowed = sim::pressKey(key, down);
    const size_t keys = sim::syntheticKeys().size();
    leave_ = keys == keysSeen_ ? Leave::None : Leave::Unknown;
    keysSeen_ = keys;
    return swallowed;
}

void RandomScenario::userClicks(HWND window) {
    followLeave();
    sim::clickWindow(window);
    const size_t keys = sim::syntheticKeys().size();
    leave_ = keys == keysSeen_ ? Leave::None : Leave::Unknown;
    keysSeen_ = keys;
    lockedBy_ = 0;
}

// The episode's own rules most of the time; now and then a stricter set
// stands in (every request refused, granted only after a key tap, only
// while attached), or, under Windows' rules, the program in front locks the
// foreground until the user's next Alt or click.
void RandomScenario::changeForegroundRules() {
    if (policy_ != rules_ && chance(0.7)) {
        note(std::string("foreground rules back to ") + rulesName(rules_) + "'s");
        setForegroundPolicy(rules_);
        return;
    }
    if (policy_ == sim::ForegroundPolicy::WindowsRules && chance(0.4)) {
        const ScenarioWindow* front = findWindow(desktop_, GetForegroundWindow());
        if (front == nullptr) return;
        note("the program in front locks the foreground");
        sim::lockForegroundByFrontProgram();
        lockedBy_ = front->processId;
        return;
    }
    static const std::vector<sim::ForegroundPolicy> stricter = {
        sim::ForegroundPolicy::Refuse, sim::ForegroundPolicy::GrantAfterKeyTap,
        sim::ForegroundPolicy::GrantWhileAttached};
    const sim::ForegroundPolicy policy = pickFrom(stricter);
    note("foreground policy " + std::to_string(static_cast<int>(policy)));
    setForegroundPolicy(policy);
}

// A program stops answering (busy, or stuck) and the user waits for it for
// five seconds or more, long enough for the system to call it hung; often
// it is the program in front, which the user then leaves with Alt+Tab. Or a
// program that hangs answers again: one with a window still open, through
// which the desktop is told. A program whose windows have all closed hangs
// on, and so does every window it opens later.
void RandomScenario::programStopsAnswering() {
    forgetClosedWindows(desktop_);
    std::vector<const ScenarioWindow*> ofHungPrograms;
    for (const DWORD process : hungProcesses_) {
        const auto window =
            std::find_if(desktop_.windows.begin(), desktop_.windows.end(),
                         [&](const ScenarioWindow& open) { return open.processId == process; });
        if (window != desktop_.windows.end()) ofHungPrograms.push_back(&*window);
    }
    if (!ofHungPrograms.empty() && chance(0.4)) {
        const ScenarioWindow& window = *pickFrom(ofHungPrograms);
        hungProcesses_.erase(
            std::find(hungProcesses_.begin(), hungProcesses_.end(), window.processId));
        note("the program of " + handleText(window.handle) + " answers again");
        sim::answerAgain(window.handle);
        return;
    }
    const ScenarioWindow* front = findWindow(desktop_, GetForegroundWindow());
    const ScenarioWindow* window = front != nullptr && chance(0.7) ? front : someWindow();
    if (window == nullptr) return;
    note("the program of " + handleText(window->handle) + " stops answering");
    sim::stopAnswering(window->handle);
    if (std::find(hungProcesses_.begin(), hungProcesses_.end(), window->processId) ==
        hungProcesses_.end()) {
        hungProcesses_.push_back(window->processId);
    }
    sim::advance(kHungAfter + between(0, 3'000) * kMs);
    if (window == front && chance(0.7)) pressAltTab(chance(0.7) ? 1 : 2, false);
}

// The program in front locks the foreground after the user's Alt+Tab and
// before the switch goes out (a program may call LockSetForegroundWindow at
// any time): the switch must be refused and end in a flash.
void RandomScenario::lockForegroundWhileASwitchIsDue() {
    if (policy_ != sim::ForegroundPolicy::WindowsRules) {
        pressAltTab(1, false);
        return;
    }
    pressAltTab(chance(0.7) ? 1 : 2, false);
    const ScenarioWindow* front = findWindow(desktop_, GetForegroundWindow());
    if (front == nullptr || !failure_.empty()) return;
    note("the program in front locks the foreground while the switch is due");
    sim::lockForegroundByFrontProgram();
    lockedBy_ = front->processId;
}

// The leave is read for a cycle that may make a request: a switch or a
// walkthrough step is pending.
RandomScenario::ForegroundStart RandomScenario::observeForegroundStart() {
    ForegroundStart start{};
    start.leaveRead =
        switchSignals.switchPending.load() != 0 || switchSignals.demoOrderRequested.load() != 0;
    if (start.leaveRead) followLeave();
    start.foreground = GetForegroundWindow();
    start.leave = leave_;
    const ScenarioWindow* front = findWindow(desktop_, start.foreground);
    start.locked = front != nullptr && lockedBy_ != 0 && front->processId == lockedBy_;
    start.hung = front != nullptr && std::find(hungProcesses_.begin(), hungProcesses_.end(),
                                               front->processId) != hungProcesses_.end();
    start.pendingShows = sim::pendingShows();
    start.keys = keysSeen_;
    start.requests = requestsSeen_;
    start.flashes = sim::flashedWindows().size();
    start.attaches = sim::attachCalls().size();
    start.shows = sim::showCalls().size();
    start.hungWaits = sim::hungWaits().size();
    return start;
}

// What a cycle did to the foreground: a window that comes forward was asked
// for by the product, through a request the rules in force allowed; a
// window whose every request was refused flashes, and the foreground stays
// where it was; a window that a switch brings forward stands on top.
void RandomScenario::checkForegroundFate(const ForegroundStart& start, bool dispatched) {
    const std::vector<sim::ForegroundRequest> requests =
        since(sim::foregroundRequests(), start.requests);
    // Keys of ours in the cycle, where the count from its start is known.
    const bool keysKnown = start.leaveRead;
    // Leave used up or given in this cycle, for the cycles that follow; the
    // keys of the cycle are those read since its start.
    if (start.leaveRead || !requests.empty()) followLeave();
    const size_t keys = keysKnown ? keysSeen_ - start.keys : 0;
    const size_t attaches = sim::attachCalls().size() - start.attaches;
    const std::vector<sim::ShowCall> shows = since(sim::showCalls(), start.shows);
    const std::vector<HWND> flashed = since(sim::flashedWindows(), start.flashes);
    const HWND front = GetForegroundWindow();
    const HWND before = start.foreground;
    // The window in front at the start is another program's and stayed
    // where it was on the desktop: every request of the cycle met it in front
    // until one was granted.
    // A window the product brought forward that closed in the same cycle
    // handed the foreground on to the next window, as the system does.
    const bool aTargetWent =
        std::any_of(requests.begin(), requests.end(),
                    [](const sim::ForegroundRequest& r) { return !isOpen(r.window); }) ||
        std::any_of(shows.begin(), shows.end(),
                    [](const sim::ShowCall& show) { return !isOpen(show.window); });
    const ScenarioWindow* was = findWindow(desktop_, before);
    const bool frontStayed = was != nullptr && !was->hidden && isOpen(before) &&
                             !shown(shows, before, false) &&
                             !shown(shows, rootOwner(desktop_, before), false) &&
                             start.pendingShows == 0 && !aTargetWent;
    checkNoWaitOnHungWindows(start);
    if (dispatched && start.locked) ++tally_.lockedDispatches;
    if (dispatched && start.hung) ++tally_.hungFrontDispatches;
    checkRequestsAllowed(start, requests, keysKnown, keys, attaches, frontStayed);
    checkRefusalsFlashed(start, requests, flashed);
    if (dispatched) checkPopupFate(start, requests, shows);
    const bool anyGranted = std::any_of(requests.begin(), requests.end(),
                                        [](const sim::ForegroundRequest& r) { return r.granted; });
    if (front != before && front != nullptr) {
        const bool askedFor = requested(requests, front, true) || shown(shows, front, true);
        if (!askedFor && frontStayed) {
            fail(handleText(front) + " came forward in place of " + handleText(before) +
                 ", which stayed, and the product asked for neither a request nor a show of it");
        }
        if (requested(requests, front, true)) {
            ++tally_.switchesLanded;
            checkLandedOnTop(front);
        }
    }
    if (!requests.empty() && !anyGranted && frontStayed && front != before &&
        !shown(shows, front, true)) {
        fail("every request of the cycle was refused, yet the foreground moved from " +
             handleText(before) + " to " + handleText(front));
    }
}

// Judged only where the records tell: the rules in force, and for the first
// request granted while the window of the start was in front, the lock, the
// keys of ours and the attachments of this cycle.
void RandomScenario::checkRequestsAllowed(const ForegroundStart& start,
                                          const std::vector<sim::ForegroundRequest>& requests,
                                          bool keysKnown, size_t keys, size_t attaches,
                                          bool frontStayed) {
    const auto firstGranted =
        std::find_if(requests.begin(), requests.end(),
                     [](const sim::ForegroundRequest& request) { return request.granted; });
    const bool leaveDecides = policy_ == sim::ForegroundPolicy::WindowsRules ||
                              policy_ == sim::ForegroundPolicy::GrantAfterKeyTap;
    if (leaveDecides && !requests.empty() && keysKnown && start.leave == Leave::None &&
        frontStayed && !start.locked) {
        ++tally_.requestsWithoutLeave;
    }
    if (firstGranted == requests.end()) return;
    const bool first = firstGranted == requests.begin();
    // No key event of ours since the user's input or the last request.
    const bool noLeave = keysKnown && keys == 0 && (!first || start.leave == Leave::None);
    const std::string what = "the request for " + handleText(firstGranted->window) +
                             " was granted under the rules " +
                             std::to_string(static_cast<int>(policy_)) + " ";
    switch (policy_) {
        case sim::ForegroundPolicy::Grant:
            return;
        case sim::ForegroundPolicy::Refuse:
            fail(what + "that refuse every request");
            return;
        case sim::ForegroundPolicy::GrantAfterKeyTap:
            ++tally_.requestsJudged;
            if (noLeave) fail(what + "with no key event of ours since the user's last input");
            return;
        case sim::ForegroundPolicy::GrantWhileAttached:
            ++tally_.requestsJudged;
            if (attaches == 0) fail(what + "while no input was attached");
            return;
        case sim::ForegroundPolicy::WindowsRules:
            if (!frontStayed) return;  // the front may have gone to none in between
            ++tally_.requestsJudged;
            if (start.locked) {
                fail(what + "while the program in front of it had locked the foreground");
            } else if (noLeave && attaches == 0) {
                fail(what +
                     "while another program was in front, with no key event of ours "
                     "since the user's last input or the last request, and no input "
                     "attached");
            }
            return;
    }
}

// A window whose requests in the cycle were all refused is flashed; a flash
// follows only refusals.
void RandomScenario::checkRefusalsFlashed(const ForegroundStart& start,
                                          const std::vector<sim::ForegroundRequest>& requests,
                                          const std::vector<HWND>& flashed) {
    (void)start;
    std::vector<HWND> asked;
    for (const sim::ForegroundRequest& request : requests) {
        if (!contains(asked, request.window)) asked.push_back(request.window);
    }
    for (HWND window : asked) {
        const bool granted = requested(requests, window, true);
        if (!granted && !contains(flashed, window)) {
            fail("every request for " + handleText(window) + " was refused and it did not flash");
        }
        if (!granted && contains(flashed, window)) ++tally_.switchesRefused;
        if (granted && contains(flashed, window)) {
            fail(handleText(window) + " flashed although a request for it was granted");
        }
    }
    for (HWND window : flashed) {
        if (!contains(asked, window)) {
            fail(handleText(window) + " flashed with no request for it refused");
        }
    }
}

// The window a switch brought forward stands above every window but those
// it owns.
void RandomScenario::checkLandedOnTop(HWND front) {
    for (HWND window : sim::zOrder()) {
        if (window == front) return;
        if (!ownedBy(desktop_, window, front)) {
            fail("the switch brought " + handleText(front) + " forward, but " + handleText(window) +
                 " stands above it");
            return;
        }
    }
}

// Whatever the rules, the loop never waits for a program that stopped
// answering long enough for the system to call it hung.
void RandomScenario::checkNoWaitOnHungWindows(const ForegroundStart& start) {
    const std::vector<sim::HungWait> waits = since(sim::hungWaits(), start.hungWaits);
    if (!waits.empty()) {
        fail(waits.front().call + " waited on " + handleText(waits.front().window) +
             ", whose program has not answered for 5 s or more");
    }
}
