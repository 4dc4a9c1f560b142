// A person and a misbehaving system at the simulated desktop, drawn from one
// seed: windows open, close, change and move; the user clicks, presses Alt+Tab
// once or twice and asks for the demo order; windows vanish mid-query,
// processes refuse to be read, run elevated or end while they are read,
// queries fail, Explorer restarts, programs stop answering and the foreground
// is refused. An episode runs under one set of rules for who may move the
// foreground: Windows' own, or Wine's, which grants every request; now and
// then a stricter one stands in for a while.
// The real switch loop runs cycle by cycle in between, and after every cycle
// the scenario checks what must hold whatever happened.
#pragma once

#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "engine/switch_loop.h"
#include "reliability/scenario_desktop.h"
#include "support/desktop_test.h"

class RandomScenario {
public:
    RandomScenario(uint64_t seed, sim::ForegroundPolicy rules);
    // Builds a fresh desktop, starts the loop and takes up to `steps` steps.
    // Returns the first broken invariant with its context, or empty.
    std::string run(int steps);
    // What the episode went through, to show that it exercised the loop.
    struct Tally {
        long long cycles = 0;
        long long refreshes = 0;
        long long dispatches = 0;
        long long faults = 0;
        long long learnedRecords = 0;    // records in transitions, summed over refreshes
        long long successorsClosed = 0;  // learned successors closed while their record lived
        long long corrections = 0;       // records made or moved by a double press
        long long boxes = 0;
        long long switchRefreshes = 0;          // lists made anew for a pending switch
        long long openedBehind = 0;             // windows opened behind the one in front
        long long chainSteps = 0;               // corrections judged by the walk of their chain
        long long retitledChainSteps = 0;       // ... after the chain's origin took another title
        long long switchesLanded = 0;           // a window came forward by a granted request
        long long switchesRefused = 0;          // every request refused, the window flashed
        long long requestsJudged = 0;           // granted requests the rules could be judged on
        long long requestsWithoutLeave = 0;     // first requests of a cycle made with no leave
        long long lockedDispatches = 0;         // dispatches while the program in front locked it
        long long hungFrontDispatches = 0;      // dispatches away from a program that hangs
        long long switchesToAModalBox = 0;      // switches that brought a program's modal box
        long long pressesFromOwnedWindows = 0;  // dispatches from a box or an owned window
    };
    const Tally& tally() const { return tally_; }

private:
    struct Process {
        DWORD id;
        std::wstring imagePath;
    };
    struct CycleStart {
        HWND foreground;
        std::vector<HWND> zOrder;
        std::vector<HWND> shownOwned;  // owned windows shown, standing for their owners
        HWND listsOwner;
        HWND origin;  // the window the foreground one stands for: its program's
        std::string lastRefreshedTitle;
        int64_t lastSwitchTime;
        bool switchDue;
        HWND listsFreshFor;
        bool chainActive;
        HWND snapshotOwner;
        std::vector<WindowEntry> snapshot;
        int32_t presses;
        size_t walkthroughSteps;
    };
    // Whether a key event of ours has come since the user's last input and
    // the last foreground request, which under the system's rules is leave
    // to move the foreground. Unknown when the hook thread's keys came
    // during the user's input, or keys and requests in the same cycle.
    enum class Leave { None, Given, Unknown };
    // What the foreground's fate is judged from: the desktop's records as
    // the cycle began.
    struct ForegroundStart {
        bool leaveRead;  // the leave and the count of keys were read as it began
        HWND foreground;
        Leave leave;
        bool locked;  // the program in front has locked the foreground
        bool hung;    // the program in front stopped answering a while ago
        size_t pendingShows;
        size_t keys, requests, flashes, attaches, shows, hungWaits;
    };
    // One chain of corrections as the user sees it: the windows the press
    // that began it could walk to, and what came forward since.
    struct ChainWalk {
        HWND origin = nullptr;  // null: no chain under way
        std::wstring originTitle;
        std::vector<HWND> walkable;
        std::vector<HWND> forward;    // this round: the press's window, the corrections'
        std::vector<HWND> corrected;  // this round: the corrections' windows
        std::string recordTitle;      // the title of the record the corrections move
    };

    // Random choices.
    bool chance(double probability);
    int below(int bound);
    int between(int low, int high);
    template <typename T>
    const T& pickFrom(const std::vector<T>& items) {
        return items[static_cast<size_t>(below(static_cast<int>(items.size())))];
    }

    // The desktop at the start of an episode.
    void buildDesktop();
    bool startLoop();
    int answerBox(const sim::MessageBoxRecord& box);

    // One step: an action of the user or of the system, then some cycles.
    struct WeightedAction {
        int weight;
        void (RandomScenario::*act)();
    };
    static const std::vector<WeightedAction>& actions();
    void step();
    void openWindow();
    void openDesktopFurniture();
    void openWindowWithTheFrontTitle();
    void openWindowBehind();
    void changeWindowsThenAltTab();
    void closeWindow();
    void closeLearnedSuccessor();
    void minimiseWindow();
    void restoreWindow();
    void retitleWindow();
    void retitleListedWindow();
    void moveWindowToOtherDesktop();
    void switchVirtualDesktop();
    void clickSomeWindow();
    void altTab();
    void altTabTab();
    void altTabWaitTab();
    void pressAltTab(int presses, bool slowly);
    void rolledAltTab();
    void holdAltTab();
    void typeTabWithoutAlt();
    void requestDemoOrder();
    void letTimePass();
    void injectFault();
    void endSomeProcess();
    void lockWorkstation();
    void sleepAndResume();
    void postMessagesToTheLoop();
    void restartExplorer();
    void changeForegroundRules();
    void programStopsAnswering();
    void lockForegroundWhileASwitchIsDue();
    void openDialog();
    void closeSomeDialog();
    void hideOrShowWindow();

    // Helpers of the actions.
    DWORD processFor(const std::wstring& imagePath);
    void endProcessOnceOpened(DWORD processId);
    ScenarioWindow* someWindow();
    ScenarioWindow* someVisibleWindow();
    void retitleAsProgramsDo(ScenarioWindow& window);
    // What the system does when the window in front goes away.
    void activateNextWindow(HWND leaving);
    void closeAsItsProgramDoes(HWND window);
    bool programHangs(DWORD processId) const;
    void pressAndExpect(DWORD key, bool down, bool swallowed, const char* what);
    // The user's own input, through which every key and click of the
    // scenario goes: it ends the leave a key event of ours gave, and an Alt
    // or a click lifts a lock of the foreground.
    bool userPresses(DWORD key, bool down);
    void userClicks(HWND window);
    void followLeave();
    void setForegroundPolicy(sim::ForegroundPolicy policy);
    void releaseAlt(DWORD alt);
    void waitForHookThread();
    void ownKeysAfterAltUp();
    void note(const std::string& action);

    // The loop, one checked cycle at a time.
    void cycles(int count);
    void checkedCycle();
    CycleStart observeCycleStart() const;
    HWND originOfCycle(const CycleStart& start) const;
    void checkAfterDispatch();
    void checkRefresh(const CycleStart& start, bool dispatched);
    bool listsMadeForASwitch(const CycleStart& start, bool dispatched) const;
    bool hiddenByItsProgram(HWND window) const;
    void checkSwitchLists(const CycleStart& start, bool dispatched, bool refreshed);
    bool reorderedByAWindowThatWent(const CycleStart& start,
                                    const std::vector<WindowEntry>& listed) const;
    void checkListsMatchTheDesktop(const CycleStart& start, HWND owner, const std::string& what);
    void checkFreshSnapshot(const CycleStart& start, bool sameChain);
    void checkCandidates(HWND refreshForeground, const char* when);
    void checkTransitions(const CycleStart& start, bool dispatched);
    void checkCorrections(const CycleStart& start, const std::vector<TransitionRecord>& before);
    void followChain(const CycleStart& start, bool dispatched,
                     const std::vector<TransitionRecord>& before);
    void beginChain();
    void checkChainStep(const CycleStart& start, const TransitionRecord& moved,
                        const std::vector<TransitionRecord>& before);
    void checkSignals(const char* when);
    void checkLiveness(const CycleStart& start, bool dispatched);
    void checkWalkthrough();
    void checkHandlesAndInput();
    void checkPromptsShownOnce();
    ForegroundStart observeForegroundStart();
    void checkForegroundFate(const ForegroundStart& start, bool dispatched);
    void checkRequestsAllowed(const ForegroundStart& start,
                              const std::vector<sim::ForegroundRequest>& requests, bool keysKnown,
                              size_t keys, size_t attaches, bool frontStayed);
    void checkRefusalsFlashed(const ForegroundStart& start,
                              const std::vector<sim::ForegroundRequest>& requests,
                              const std::vector<HWND>& flashed);
    void checkLandedOnTop(HWND front);
    void checkNoWaitOnHungWindows(const ForegroundStart& start);
    void checkPopupFate(const ForegroundStart& start,
                        const std::vector<sim::ForegroundRequest>& requests,
                        const std::vector<sim::ShowCall>& shows);
    void checkHiddenLeftAlone(const std::vector<sim::ForegroundRequest>& requests,
                              const std::vector<sim::ShowCall>& shows);
    void checkPressFromOwnedWindow(HWND before, HWND origin,
                                   const std::vector<sim::ForegroundRequest>& requests);
    void fail(const std::string& invariant);

    uint64_t seed_;
    sim::ForegroundPolicy rules_;   // the episode's own: Windows' or Wine's
    sim::ForegroundPolicy policy_;  // in force now
    std::mt19937_64 random_;
    ScenarioDesktop desktop_;
    std::vector<Process> processes_;
    std::vector<DWORD> processesEndingOnceOpened_;
    SwitchLoopState loop_;
    CapturedOutput output_;
    HWND lastRefreshForeground_ = nullptr;
    int stalledCycles_ = 0;
    int stepNumber_ = 0;
    std::deque<std::string> recentActions_;
    std::string failure_;
    Tally tally_;
    ChainWalk chain_;
    Leave leave_ = Leave::None;
    size_t keysSeen_ = 0;
    size_t requestsSeen_ = 0;
    bool inputSinceLeaveRead_ = false;  // a key of the user's went down since
    DWORD lockedBy_ = 0;                // the process that locked the foreground
    std::vector<DWORD> hungProcesses_;  // stopped answering, and for 5 s at least
};

// The name of a set of rules as shards and replays give it: "windows", "wine".
const char* rulesName(sim::ForegroundPolicy rules);

// The seed of one episode of a shard; printed so that it can be replayed.
uint64_t episodeSeed(int shard, int episode);
