// Other programs' dialogs on the simulated desktop: disabled owners, each
// group's last active popup, the keyboard focus and where typed keys go, the
// z-order of owners and popups, and the popups of a minimised owner.
#include "platform/win32.h"
#include "support/desktop_test.h"

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A request of ours that the system's rules let through.
bool requestAfterOurKey(HWND window) {
    // Injected input makes this process the source of the last input event, which is the ground on
    // which the rules grant the request. The key is released as well, so Shift does not stay down
    // for the keys typed later.
    keybd_event(VK_SHIFT, 0, 0, 0);
    keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
    return SetForegroundWindow(window) != FALSE;
}

// Notepad in front of Paint, each a program of its own; Notepad's boxes are
// opened by the test as Notepad's thread would open them.
class SimDialogsTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        sim::setForegroundPolicy(sim::ForegroundPolicy::WindowsRules);
        paint = sim::addAppWindow(L"Untitled - Paint", L"C:\\Windows\\System32\\mspaint.exe");
        notepad = sim::addAppWindow(L"Untitled - Notepad", L"C:\\Windows\\System32\\notepad.exe");
        // The click puts Notepad in front and makes the last input event Notepad's, so no test
        // starts with a leave of ours to take the foreground.
        sim::clickWindow(notepad);
    }
    // Sends a real key and reads the newest delivery. A key that reaches nobody must be recorded
    // too, with a null window; otherwise back() would return an older key or have nothing to
    // return.
    static HWND typedKeyReached() {
        sim::tapKey('A');
        return sim::deliveredKeys().back().window;
    }
    // Counts from the top: 0 is the topmost window, so a smaller place means higher up. A window
    // that is not in the z-order gets the list's size.
    static size_t place(HWND window) {
        const std::vector<HWND> order = sim::zOrder();
        return static_cast<size_t>(std::find(order.begin(), order.end(), window) - order.begin());
    }
    static GUITHREADINFO threadInfo(DWORD threadId) {
        GUITHREADINFO info{};
        // The call needs the structure's size filled in beforehand; the other fields start out as
        // zero, which reads as no window.
        info.cbSize = sizeof info;
        GetGUIThreadInfo(threadId, &info);
        return info;
    }
    HWND paint = nullptr;
    HWND notepad = nullptr;
};

// ---- Where the user's next key goes after each turn of events -------------------

// The windows a step names: Notepad, Paint, Notepad's box and the box opened
// from that box.
struct Windows {
    HWND notepad;
    HWND paint;
    // Null until a step opens the box. A step that destroys Notepad sets its handle to null too,
    // and the test then skips the questions about it.
    HWND box = nullptr;
    HWND inner = nullptr;
};

// One row of the table. The expected windows are given by name because the table is built before
// any desktop exists; the handles come into being in SetUp, and named() translates them back for
// the comparison.
struct AfterEvents {
    const char* name;
    std::function<void(Windows&)> events;
    const char* front;       // the foreground window
    const char* key;         // the window the next typed key reaches ("none": nobody)
    const char* lastActive;  // GetLastActivePopup(notepad)
    bool notepadEnabled;
};

// GoogleTest finds this by argument type and prints the row's name in place of the raw bytes of
// the structure.
void PrintTo(const AfterEvents& c, std::ostream* os) {
    *os << c.name;
}

class SimDialogsAfterEventsTest : public SimDialogsTest,
                                  public ::testing::WithParamInterface<AfterEvents> {
protected:
    std::string named(HWND window, const Windows& w) const {
        // Must come before the lookup: boxes not yet opened are null keys in the map, so a null
        // window would otherwise be reported as "box".
        if (!window) return "none";
        const std::map<HWND, std::string> names = {
            {w.notepad, "notepad"}, {w.paint, "paint"}, {w.box, "box"}, {w.inner, "inner"}};
        auto found = names.find(window);
        // "other" matches no row, so an unexpected window fails the comparison instead of passing
        // for a known one.
        return found == names.end() ? "other" : found->second;
    }
};

void modalBox(Windows& w) {
    w.box = sim::openModalDialog(w.notepad, L"Save As");
}

// Every row starts from SetUp's state, Notepad in front of Paint and both enabled. The last four
// values are the foreground, the key's target, Notepad's last active popup and whether Notepad is
// enabled. In the first row the box takes the first three, and Notepad ends up disabled.
const AfterEvents afterEvents[] = {
    {"a modal box of the program in front takes the foreground and the keys", modalBox, "box",
     "box", "box", false},
    {"a message box likewise",
     [](Windows& w) { w.box = sim::openMessageBox(w.notepad, L"Notepad"); }, "box", "box", "box",
     false},
    {"a modal window of another class likewise",
     [](Windows& w) { w.box = sim::openModalDialog(w.notepad, L"Options", L"WindowsForms10"); },
     "box", "box", "box", false},
    {"another program clicked leaves the box its owner's last active popup",
     [](Windows& w) {
         modalBox(w);
         sim::clickWindow(w.paint);
     },
     "paint", "paint", "box", false},
    {"the disabled owner activated by a request takes the foreground but no key",
     [](Windows& w) {
         modalBox(w);
         sim::clickWindow(w.paint);
         // A request activates the very window it names, even a disabled one. Such a window takes
         // no focus, so the key reaches nobody, and Notepad itself becomes the last active of its
         // group.
         requestAfterOurKey(w.notepad);
     },
     "notepad", "none", "notepad", false},
    {"a click on the disabled owner activates its box",
     [](Windows& w) {
         modalBox(w);
         sim::clickWindow(w.paint);
         // Unlike the request in the row above, a click on the disabled owner is passed on to the
         // box that blocks it.
         sim::clickWindow(w.notepad);
     },
     "box", "box", "box", false},
    {"a box opened in the background takes no foreground but is the last active popup",
     [](Windows& w) {
         // The order matters: Paint is clicked first, so the box opens while Notepad is already in
         // the background.
         sim::clickWindow(w.paint);
         modalBox(w);
     },
     "paint", "paint", "box", false},
    {"a modeless box leaves its owner enabled and the owner clicked takes the keys",
     [](Windows& w) {
         w.box = sim::openModelessBox(w.notepad, L"Find");
         sim::clickWindow(w.notepad);
     },
     "notepad", "notepad", "notepad", true},
    {"a box opened from a box is the root owner's last active popup",
     [](Windows& w) {
         modalBox(w);
         // The owner here is the first box, not Notepad, yet asking Notepad must still find this
         // window through the chain of owners.
         w.inner = sim::openMessageBox(w.box, L"Confirm Save As");
     },
     "inner", "inner", "inner", false},
    {"the inner box closed hands the activation back to the box",
     [](Windows& w) {
         modalBox(w);
         w.inner = sim::openMessageBox(w.box, L"Confirm Save As");
         sim::closeDialog(w.inner);
     },
     "box", "box", "box", false},
    {"the box closed enables and activates its owner",
     [](Windows& w) {
         modalBox(w);
         // Closing undoes both effects of the box: Notepad is enabled again, without which it
         // could not take the keys, and it becomes active.
         sim::closeDialog(w.box);
     },
     "notepad", "notepad", "notepad", true},
    {"the box closed in the background enables its owner and leaves the foreground",
     [](Windows& w) {
         modalBox(w);
         sim::clickWindow(w.paint);
         sim::closeDialog(w.box);
     },
     "paint", "paint", "notepad", true},
    {"the owner minimised hides the box, still its last active popup",
     [](Windows& w) {
         modalBox(w);
         sim::setMinimised(w.notepad, true);
     },
     "paint", "paint", "box", false},
    {"the owner minimised by a show hides the box and the foreground moves on",
     [](Windows& w) {
         modalBox(w);
         // The same outcome as the row above, reached through the program's own ShowWindow call.
         ShowWindow(w.notepad, SW_MINIMIZE);
     },
     "paint", "paint", "box", false},
    {"the box hidden by its program passes over its disabled owner",
     [](Windows& w) {
         modalBox(w);
         // Hidden is not closed: Notepad stays disabled and cannot take over, so the activation
         // goes on to Paint.
         sim::setVisible(w.box, false);
     },
     "paint", "paint", "box", false},
    {"the owner closed takes its box with it",
     [](Windows& w) {
         modalBox(w);
         sim::destroyWindow(w.notepad);
         // Null tells the test that there is no Notepad left to ask, which gives "none" for the
         // popup and leaves the row's last value unread.
         w.notepad = nullptr;
     },
     "paint", "paint", "none", false},
};

TEST_P(SimDialogsAfterEventsTest, TheForegroundTheKeysAndTheLastActivePopupAreAsWindowsHasThem) {
    const AfterEvents& c = GetParam();
    // box and inner keep their null defaults until the row's events set them.
    Windows w{notepad, paint};
    c.events(w);
    EXPECT_EQ(named(GetForegroundWindow(), w), c.front);
    EXPECT_EQ(named(sim::keyboardFocus(), w), c.key);
    // Checks the reported focus against an actual delivery; both must name the same window.
    EXPECT_EQ(named(typedKeyReached(), w), c.key);
    EXPECT_EQ(named(w.notepad ? GetLastActivePopup(w.notepad) : nullptr, w), c.lastActive);
    if (w.notepad) {
        EXPECT_EQ(IsWindowEnabled(w.notepad) != FALSE, c.notepadEnabled);
    }
}

// Runs the test once for each row of the table; without an instantiation no row would run.
INSTANTIATE_TEST_SUITE_P(Dialogs, SimDialogsAfterEventsTest, ::testing::ValuesIn(afterEvents));

// ---- The calls one by one -----------------------------------------------------------

TEST_F(SimDialogsTest, EnableWindow_AnswersWhetherTheWindowWasDisabledBefore) {
    // The result is the earlier state, not success: FALSE here means that Notepad was enabled
    // before the call. Disabling it twice gives FALSE then TRUE, enabling it twice gives TRUE then
    // FALSE.
    EXPECT_FALSE(EnableWindow(notepad, FALSE));
    EXPECT_TRUE(GetWindowLongW(notepad, GWL_STYLE) & WS_DISABLED);
    EXPECT_TRUE(EnableWindow(notepad, FALSE));
    EXPECT_TRUE(EnableWindow(notepad, TRUE));
    EXPECT_FALSE(EnableWindow(notepad, TRUE));
    EXPECT_TRUE(IsWindowEnabled(notepad));
}

TEST_F(SimDialogsTest, GoneWindow_IsNeitherEnabledNorHasALastActivePopup) {
    sim::destroyWindow(paint);
    EXPECT_FALSE(IsWindowEnabled(paint));
    EXPECT_EQ(GetLastActivePopup(paint), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(SimDialogsTest, OwnedWindow_IsItsOwnLastActivePopup) {
    HWND saveAs = sim::openModalDialog(notepad, L"Save As");
    HWND replace = sim::openMessageBox(saveAs, L"Confirm Save As");
    EXPECT_EQ(GetLastActivePopup(notepad), replace);
    // Only a window without an owner answers for its whole group. Save As has an owner, so it
    // names itself, although the box opened from it was active more recently.
    EXPECT_EQ(GetLastActivePopup(saveAs), saveAs);
    EXPECT_EQ(GetLastActivePopup(paint), paint) << "an owner of nothing names itself";
}

TEST_F(SimDialogsTest, EnabledPopup_IsTheFirstShownEnabledOwnedWindowInZOrder) {
    HWND find = sim::openModelessBox(notepad, L"Find");
    HWND replace = sim::openModelessBox(notepad, L"Replace");
    // Replace was opened last and lies above Find, so it is met first.
    EXPECT_EQ(GetWindow(notepad, GW_ENABLEDPOPUP), replace);
    sim::setVisible(replace, false);
    EXPECT_EQ(GetWindow(notepad, GW_ENABLEDPOPUP), find);
    // With Replace hidden and Find disabled, neither popup qualifies any more.
    EnableWindow(find, FALSE);
    EXPECT_EQ(GetWindow(notepad, GW_ENABLEDPOPUP), notepad) << "none left: the owner itself";
    EXPECT_EQ(GetWindow(paint, GW_ENABLEDPOPUP), paint);
}

TEST_F(SimDialogsTest, ThreadThatLostTheForeground_HasNeitherActiveWindowNorFocus) {
    const DWORD notepadThread = GetWindowThreadProcessId(notepad, nullptr);
    const DWORD paintThread = GetWindowThreadProcessId(paint, nullptr);
    EXPECT_EQ(threadInfo(notepadThread).hwndActive, notepad);
    EXPECT_EQ(threadInfo(notepadThread).hwndFocus, notepad);
    sim::clickWindow(paint);
    // Active window and focus go together when another program comes to the front; the thread does
    // not keep them for its return.
    EXPECT_EQ(threadInfo(notepadThread).hwndActive, nullptr);
    EXPECT_EQ(threadInfo(notepadThread).hwndFocus, nullptr);
    EXPECT_EQ(threadInfo(paintThread).hwndFocus, paint);
    EXPECT_EQ(threadInfo(0).hwndFocus, paint) << "thread 0: the foreground thread";
    EXPECT_EQ(GetFocus(), nullptr) << "the test's own thread has no focus";
}

TEST_F(SimDialogsTest, BoxOpenedInTheBackground_IsItsThreadsActiveWindow) {
    sim::clickWindow(paint);
    HWND box = sim::openMessageBox(notepad, L"Notepad");
    const GUITHREADINFO info = threadInfo(GetWindowThreadProcessId(notepad, nullptr));
    // The click on Paint left this thread without an active window; opening the box gives it one
    // again, without touching the foreground.
    EXPECT_EQ(info.hwndActive, box);
    EXPECT_EQ(sim::activeWindowOf(notepad), box);
    EXPECT_LT(place(box), place(notepad)) << "above its owner";
    EXPECT_GT(place(box), place(paint)) << "below the window in front";
}

TEST_F(SimDialogsTest, SetFocus_NeedsAttachedInputAndAnEnabledWindow) {
    HWND find = sim::openModelessBox(notepad, L"Find");
    const DWORD ownThread = GetCurrentThreadId();
    const DWORD notepadThread = GetWindowThreadProcessId(notepad, nullptr);
    EXPECT_EQ(SetFocus(notepad), nullptr) << "not attached";
    EXPECT_EQ(GetForegroundWindow(), find);
    // Attached threads share their input state, so from here GetFocus and GetActiveWindow see
    // Notepad's windows.
    ASSERT_TRUE(AttachThreadInput(ownThread, notepadThread, TRUE));
    EXPECT_EQ(GetFocus(), find);
    EXPECT_EQ(GetActiveWindow(), find);
    EnableWindow(find, FALSE);
    // Clears the error so that the code read below can only come from the refused SetFocus.
    SetLastError(0);
    EXPECT_EQ(SetFocus(find), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EnableWindow(find, TRUE);
    // SetFocus returns the window that had the focus before. Moving from Find to another top-level
    // window activates Notepad first, which already gives it the focus, so the earlier holder
    // reported is Notepad and not Find.
    EXPECT_EQ(SetFocus(notepad), notepad) << "the activation moved the focus first";
    EXPECT_EQ(GetForegroundWindow(), notepad);
    EXPECT_EQ(GetLastActivePopup(notepad), notepad);
    // Undoes the attachment, which would otherwise go on joining the two threads' input.
    AttachThreadInput(ownThread, notepadThread, FALSE);
}

TEST_F(SimDialogsTest, ActivatedPopup_RisesWithItsOwnerJustBelowIt) {
    HWND find = sim::openModelessBox(notepad, L"Find");
    sim::clickWindow(paint);
    // Only Paint moves; Find and Notepad keep their order relative to each other.
    EXPECT_EQ(sim::zOrder(), (std::vector<HWND>{paint, find, notepad}));
    sim::clickWindow(find);
    // Notepad was at the bottom and was not clicked, but it follows its popup to the front,
    // passing Paint.
    EXPECT_EQ(sim::zOrder(), (std::vector<HWND>{find, notepad, paint}));
}

TEST_F(SimDialogsTest, RestoredOwner_ShowsOnlyThePopupsItsMinimisingHid) {
    HWND find = sim::openModelessBox(notepad, L"Find");
    HWND replace = sim::openModelessBox(notepad, L"Replace");
    // Hidden before the minimising, so the restore below has no claim on it.
    sim::setVisible(replace, false);
    sim::clickWindow(find);
    ShowWindow(notepad, SW_MINIMIZE);
    EXPECT_FALSE(IsWindowVisible(find));
    // The minimising takes the visible style off the popup itself, so the restore has to know
    // which popups to give it back to.
    EXPECT_FALSE(GetWindowLongW(find, GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(GetLastActivePopup(notepad), find) << "still named while hidden";
    ShowWindow(notepad, SW_RESTORE);
    EXPECT_TRUE(IsWindowVisible(find));
    EXPECT_FALSE(IsWindowVisible(replace)) << "its program hid it: it stays hidden";
}

TEST_F(SimDialogsTest, ClickOnAMinimisedOwner_RestoresItAndItsBox) {
    HWND saveAs = sim::openModalDialog(notepad, L"Save As");
    sim::setMinimised(notepad, true);
    sim::clickWindow(paint);
    sim::clickWindow(notepad);
    EXPECT_FALSE(IsIconic(notepad));
    EXPECT_TRUE(IsWindowVisible(saveAs));
    // Notepad is restored but still disabled by its modal box, so the click ends up activating the
    // box.
    EXPECT_EQ(GetForegroundWindow(), saveAs);
}

TEST_F(SimDialogsTest, ShownWindow_IsActivatedOnlyWhileItsProgramIsInFront) {
    HWND hidden = sim::addWindow({L"Notepad hidden", L"Notepad", WS_OVERLAPPEDWINDOW});
    DWORD notepadProcess = 0;
    GetWindowThreadProcessId(notepad, &notepadProcess);
    sim::WindowSpec secondWindow{L"Second notepad window"};
    secondWindow.style = WS_OVERLAPPEDWINDOW;
    // Sharing Notepad's process makes this window part of the program in front, which is why
    // showing it moves the foreground. The window added first names no process and is shown only
    // after Paint has been clicked.
    secondWindow.processId = notepadProcess;
    HWND second = sim::addWindow(secondWindow);
    sim::setVisible(second, true);
    EXPECT_EQ(GetForegroundWindow(), second);
    sim::clickWindow(paint);
    sim::setVisible(hidden, true);
    EXPECT_TRUE(IsWindowVisible(hidden));
    EXPECT_EQ(GetForegroundWindow(), paint) << "its program is in the background";
}

}  // namespace
