#include "app/tray.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/app_globals.h"
#include "app/startup.h"
#include "app_test_helpers.h"
#include "hook/switch_signals.h"
#include "res/resource.h"
#include "support/desktop_test.h"
#include "windows/switchable_window.h"
#include "windows/window_entry.h"
#include "windows/window_list.h"

namespace {

// The window that hears the shell, once its thread has made it.
HWND shellWatchWindow() {
    HWND watch = nullptr;
    waitUntil([&watch] { return (watch = sim::findOwnWindow(L"VelmoraShellWatch")) != nullptr; });
    return watch;
}

// Until the window that hears the shell has handled all it was sent.
bool shellNewsHandled() {
    const HWND watch = shellWatchWindow();
    return watch != nullptr && waitUntil([watch] { return sim::windowThreadIdle(watch); });
}

class TrayTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        appInstance = sim::moduleHandle();
        icon = loadAppIcon();
        tray = createTrayIcon(icon);
        // Its own thread is at rest, so that the desktop's reset ends it.
        ASSERT_TRUE(shellNewsHandled());
    }

    // The shell tells the tray window about a mouse message over the icon
    // (notification version 0: wParam the icon, lParam the mouse message).
    void mouseOnIcon(LPARAM mouseMessage) {
        PostMessageW(tray, WM_TRAYICON, 1, mouseMessage);
        sim::pumpThreadMessages();
    }
    // The user right-clicks the icon and picks an item (0: clicks elsewhere);
    // the pick arrives as a posted command, which the loop then dispatches.
    void chooseFromMenu(UINT_PTR item) {
        sim::answerMenus([item](const sim::MenuRecord&) { return item; });
        mouseOnIcon(WM_RBUTTONUP);
        sim::pumpThreadMessages();
    }

    HICON icon = nullptr;
    HWND tray = nullptr;
};

bool inZOrder(HWND window) {
    const std::vector<HWND> windows = sim::zOrder();
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

}  // namespace

TEST_F(TrayTest, Icon_ShowsTheAppTitle_AndBelongsToAHiddenMessageOnlyWindow) {
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(sim::trayIcons().size(), 1u);
    const sim::TrayIcon shown = sim::trayIcons()[0];
    EXPECT_EQ(shown.window, tray);
    EXPECT_EQ(shown.id, 1u);
    EXPECT_EQ(shown.flags, 7u);
    EXPECT_EQ(shown.callbackMessage, 1025u);
    EXPECT_EQ(shown.icon, icon);
    EXPECT_EQ(shown.tip, L"Velmora Demo");
    EXPECT_EQ(shown.cbSize, sizeof(NOTIFYICONDATAW));
    // Oldest notification form: lParam carries the mouse message itself.
    EXPECT_EQ(shown.version, 0u);

    EXPECT_EQ(sim::findOwnWindow(L"TrayIconApp"), tray);
    EXPECT_TRUE(sim::isMessageOnly(tray));
    EXPECT_FALSE(inZOrder(tray));
    WCHAR title[64] = {};
    GetWindowTextW(tray, title, 64);
    EXPECT_EQ(std::wstring(title), L"Tray Icon Hidden Window");
}

TEST_F(TrayTest, LeftClick_ShowsBoxOwnedByTheTrayWindow) {
    for (int click = 1; click <= 2; ++click) {
        mouseOnIcon(WM_LBUTTONUP);
        ASSERT_EQ(sim::messageBoxes().size(), static_cast<std::size_t>(click));
        const sim::MessageBoxRecord box = sim::messageBoxes().back();
        EXPECT_EQ(box.owner, tray);
        EXPECT_EQ(box.text, L"Left Click on Tray Icon!");
        EXPECT_EQ(box.caption, L"Velmora Demo");
        EXPECT_EQ(box.flags, 0u);
    }
    EXPECT_TRUE(sim::menus().empty());
}

TEST_F(TrayTest, MouseMessagesOverTheIcon_OnlyButtonReleasesAct) {
    struct MouseCase {
        const char* name;
        LPARAM mouseMessage;
        std::size_t boxes;
        std::size_t menus;
    };
    const MouseCase cases[] = {
        {"left release", WM_LBUTTONUP, 1, 0},
        {"right release", WM_RBUTTONUP, 0, 1},
        {"move", WM_MOUSEMOVE, 0, 0},
        {"left press", WM_LBUTTONDOWN, 0, 0},
        {"right press", WM_RBUTTONDOWN, 0, 0},
        {"left double click", WM_LBUTTONDBLCLK, 0, 0},
        {"left release in the low word only", 0x10000 | WM_LBUTTONUP, 0, 0},
        {"right release in the low word only", 0x10000 | WM_RBUTTONUP, 0, 0},
    };
    for (const MouseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t boxesBefore = sim::messageBoxes().size();
        const std::size_t menusBefore = sim::menus().size();

        EXPECT_EQ(trayWindowProc(tray, WM_TRAYICON, 1, c.mouseMessage), 0);

        EXPECT_EQ(sim::messageBoxes().size() - boxesBefore, c.boxes);
        EXPECT_EQ(sim::menus().size() - menusBefore, c.menus);
    }
}

TEST_F(TrayTest, Commands_OnlyTheWholeDemoOrderValue_RaisesTheRequest) {
    struct CommandCase {
        const char* name;
        WPARAM command;
        uint8_t demoOrderRequested;
    };
    const CommandCase cases[] = {
        {"Demo Order", ID_DEMO_ORDER, 1},
        {"Demo Order with a high word", 0x10000 | ID_DEMO_ORDER, 0},
        {"Exit with a high word", 0x10000 | ID_EXIT, 0},  // no exit: the test goes on
        {"zero", 0, 0},
        {"unknown item", 3, 0},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        switchSignals.demoOrderRequested = 0;

        EXPECT_EQ(trayWindowProc(tray, WM_COMMAND, c.command, 0), 0);

        EXPECT_EQ(switchSignals.demoOrderRequested.load(), c.demoOrderRequested);
        EXPECT_TRUE(sim::messageBoxes().empty());
        EXPECT_EQ(sim::trayIcons().size(), 1u);
    }
}

TEST_F(TrayTest, Destroy_RemovesTheIcon_AndPostsQuit) {
    EXPECT_EQ(trayWindowProc(tray, WM_DESTROY, 0, 0), 0);

    EXPECT_TRUE(sim::trayIcons().empty());
    MSG message{};
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 0u);
}

TEST_F(TrayTest, DestroyingTheWindow_RemovesTheIcon) {
    DestroyWindow(tray);
    EXPECT_TRUE(sim::trayIcons().empty());
    EXPECT_FALSE(IsWindow(tray));
}

TEST_F(TrayTest, OtherMessages_GoToTheDefaultProcedure_AndDoNothingVisible) {
    for (const UINT message :
         {UINT{WM_NULL}, UINT{WM_TIMER}, UINT{WM_LBUTTONUP}, UINT{WM_USER}, UINT{WM_USER + 2}}) {
        SCOPED_TRACE(message);
        const WPARAM wParam = ID_DEMO_ORDER;
        const LPARAM lParam = WM_LBUTTONUP;
        EXPECT_EQ(trayWindowProc(tray, message, wParam, lParam),
                  DefWindowProcW(tray, message, wParam, lParam));
    }
    EXPECT_EQ(switchSignals.demoOrderRequested.load(), 0);
    EXPECT_TRUE(sim::messageBoxes().empty());
    EXPECT_TRUE(sim::menus().empty());
    EXPECT_EQ(sim::trayIcons().size(), 1u);
}

TEST_F(TrayTest, RightClick_ShowsDemoOrderThenExit_AtTheCursor_AndDestroysTheMenu) {
    sim::setCursorPos(1210, 785);
    bool existedWhileTracked = false;
    sim::answerMenus([&existedWhileTracked](const sim::MenuRecord& tracked) {
        existedWhileTracked = !tracked.destroyed;
        return UINT_PTR{0};
    });

    mouseOnIcon(WM_RBUTTONUP);

    ASSERT_EQ(sim::menus().size(), 1u);
    const sim::MenuRecord menu = sim::menus()[0];
    ASSERT_EQ(menu.items.size(), 2u);
    EXPECT_EQ(menu.items[0].flags, static_cast<UINT>(MF_STRING));
    EXPECT_EQ(menu.items[0].id, 1u);
    EXPECT_EQ(menu.items[0].text, L"Demo Order");
    EXPECT_EQ(menu.items[1].flags, static_cast<UINT>(MF_STRING));
    EXPECT_EQ(menu.items[1].id, 2u);
    EXPECT_EQ(menu.items[1].text, L"Exit");
    EXPECT_EQ(menu.trackFlags, static_cast<UINT>(TPM_RIGHTBUTTON));
    EXPECT_EQ(menu.x, 1210);
    EXPECT_EQ(menu.y, 785);
    EXPECT_TRUE(existedWhileTracked);
    EXPECT_TRUE(menu.destroyed);
}

// What the menu's owner was while the menu was up.
struct MenuOwnerSeen {
    HWND owner = nullptr;
    bool messageOnly = true;
    bool topLevel = false;
    bool visible = true;
    int switchable = 1;
    bool listed = true;
    bool ofThisThread = false;
};

TEST_F(TrayTest, Menu_IsOwnedByAHiddenWindowInFront_SoAClickElsewhereClosesIt_AndNoListShowsIt) {
    MenuOwnerSeen seen;
    sim::answerMenus([&seen](const sim::MenuRecord& tracked) {
        seen.owner = tracked.owner;
        seen.messageOnly = sim::isMessageOnly(tracked.owner);
        seen.topLevel = inZOrder(tracked.owner);
        seen.visible = IsWindowVisible(tracked.owner) != FALSE;
        seen.switchable = isSwitchableWindow(tracked.owner);
        std::vector<HWND> handles;
        std::vector<WindowEntry> entries;
        DesktopManagerLink noManager;
        buildWindowList(handles, entries, noManager);
        seen.listed = std::any_of(entries.begin(), entries.end(), [&](const WindowEntry& entry) {
            return entry.handle == tracked.owner;
        });
        seen.ofThisThread =
            GetWindowThreadProcessId(tracked.owner, nullptr) == GetCurrentThreadId();
        return UINT_PTR{0};
    });

    mouseOnIcon(WM_RBUTTONUP);

    ASSERT_EQ(sim::menus().size(), 1u);
    EXPECT_TRUE(sim::menus()[0].ownerInFront) << "a click elsewhere would leave the menu open";
    EXPECT_NE(seen.owner, tray);
    EXPECT_FALSE(seen.messageOnly);
    EXPECT_TRUE(seen.topLevel);
    EXPECT_FALSE(seen.visible);
    EXPECT_EQ(seen.switchable, 0);
    EXPECT_FALSE(seen.listed);
    EXPECT_TRUE(seen.ofThisThread);
    EXPECT_FALSE(IsWindow(seen.owner)) << "the owner goes with its menu";
}

// After each menu closes, a benign message goes to the menu's owner, so that
// the next menu does not vanish as it opens; a chosen item still reaches the
// tray window, and nothing is left waiting.
TEST_F(TrayTest, MenuOpenedTwice_EachTimeABenignMessageFollowsItsEnd_AndTheChoiceStillArrives) {
    std::vector<size_t> postsWhileUp;
    sim::answerMenus([&postsWhileUp](const sim::MenuRecord&) {
        postsWhileUp.push_back(sim::postedMessages().size());
        return UINT_PTR{postsWhileUp.size() == 1 ? 0u : ID_DEMO_ORDER};
    });

    mouseOnIcon(WM_RBUTTONUP);
    mouseOnIcon(WM_RBUTTONUP);

    ASSERT_EQ(sim::menus().size(), 2u);
    ASSERT_EQ(postsWhileUp.size(), 2u);
    const std::vector<sim::PostedMessage> posts = sim::postedMessages();
    for (size_t shown = 0; shown < 2; ++shown) {
        SCOPED_TRACE(shown == 0 ? "first menu" : "second menu");
        const HWND owner = sim::menus()[shown].owner;
        const size_t end = shown == 0 ? postsWhileUp[1] : posts.size();
        const bool benignAfter = std::any_of(
            posts.begin() + static_cast<std::ptrdiff_t>(postsWhileUp[shown]),
            posts.begin() + static_cast<std::ptrdiff_t>(end), [&](const sim::PostedMessage& post) {
                return post.window == owner && post.message == WM_NULL;
            });
        EXPECT_TRUE(benignAfter);
        EXPECT_TRUE(sim::menus()[shown].ownerInFront);
    }
    EXPECT_EQ(switchSignals.demoOrderRequested.load(), 1);
    EXPECT_EQ(sim::queuedMessages(), 0);
}

TEST_F(TrayTest, EveryRightClick_BuildsAFreshMenu) {
    chooseFromMenu(0);
    chooseFromMenu(0);
    ASSERT_EQ(sim::menus().size(), 2u);
    EXPECT_TRUE(sim::menus()[0].destroyed);
    EXPECT_TRUE(sim::menus()[1].destroyed);
}

TEST_F(TrayTest, MenuClosedWithoutChoice_ChangesNothing) {
    chooseFromMenu(0);
    EXPECT_EQ(switchSignals.demoOrderRequested.load(), 0);
    EXPECT_TRUE(sim::messageBoxes().empty());
    EXPECT_EQ(sim::trayIcons().size(), 1u);
    EXPECT_EQ(sim::queuedMessages(), 0);
}

TEST_F(TrayTest, DemoOrderChosenTwice_LeavesOneRaisedRequest) {
    chooseFromMenu(ID_DEMO_ORDER);
    EXPECT_EQ(switchSignals.demoOrderRequested.load(), 1);
    chooseFromMenu(ID_DEMO_ORDER);
    EXPECT_EQ(switchSignals.demoOrderRequested.load(), 1);
    EXPECT_TRUE(sim::messageBoxes().empty());
    EXPECT_EQ(sim::trayIcons().size(), 1u);
}

// Exit ends the process, so each case runs in a child process, which reports
// at its normal end what the user was left with.
class TrayExitTest : public TrayTest {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        TrayTest::SetUp();
    }
};

TEST_F(TrayExitTest, Exit_ShowsThePrompts_OpensTheChosenPage_RemovesTheIcon_AndEndsWithCode1) {
    struct ExitCase {
        const char* name;
        std::vector<int> answers;
        const char* report;
    };
    const ExitCase cases[] = {
        {"Yes to the first", {IDYES}, "exit report: boxes=1 pages=\\[purchase\\] trayIcons=0 "},
        {"No, then Yes", {IDNO, IDYES}, "exit report: boxes=2 pages=\\[product\\] trayIcons=0 "},
        {"No to both", {IDNO, IDNO}, "exit report: boxes=2 pages=\\[\\] trayIcons=0 "},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                std::atexit(reportDesktopAtExit);
                answerBoxesInOrder(c.answers);
                chooseFromMenu(ID_EXIT);
            },
            ::testing::ExitedWithCode(1), c.report);
    }
}

// ---- The shell restarts --------------------------------------------------------

namespace {

// What the notification area shows, field by field, to compare two icons.
std::wstring describe(const sim::TrayIcon& icon) {
    return std::to_wstring(reinterpret_cast<uintptr_t>(icon.window)) + L" id " +
           std::to_wstring(icon.id) + L" flags " + std::to_wstring(icon.flags) + L" message " +
           std::to_wstring(icon.callbackMessage) + L" image " +
           std::to_wstring(reinterpret_cast<uintptr_t>(icon.icon)) + L" tip " + icon.tip +
           L" size " + std::to_wstring(icon.cbSize) + L" version " + std::to_wstring(icon.version);
}

std::vector<std::wstring> shownIcons() {
    std::vector<std::wstring> shown;
    for (const sim::TrayIcon& icon : sim::trayIcons()) shown.push_back(describe(icon));
    return shown;
}

void restartShellAndWait() {
    sim::restartShell();
    ASSERT_TRUE(shellNewsHandled());
}

struct ShellRestartCase {
    const char* name;
    std::function<void()> restart;
};

void PrintTo(const ShellRestartCase& row, std::ostream* out) {
    *out << row.name;
}

class ShellRestartTest : public TrayTest, public ::testing::WithParamInterface<ShellRestartCase> {};

}  // namespace

TEST_P(ShellRestartTest, TheSameIconComesBack_Once) {
    const std::vector<std::wstring> before = shownIcons();
    ASSERT_EQ(before.size(), 1u);

    GetParam().restart();
    ASSERT_TRUE(shellNewsHandled());

    EXPECT_EQ(shownIcons(), before);
}

// The main thread is busy meanwhile (a box, the menu, a walkthrough pause):
// the icon comes back all the same, without a message of the main thread.
INSTANTIATE_TEST_SUITE_P(
    Moments, ShellRestartTest,
    ::testing::Values(
        ShellRestartCase{"once", [] { sim::restartShell(); }},
        ShellRestartCase{"twice in a row",
                         [] {
                             sim::restartShell();
                             sim::restartShell();
                         }},
        ShellRestartCase{"twice, each answered",
                         [] {
                             restartShellAndWait();
                             restartShellAndWait();
                         }},
        ShellRestartCase{
            "announced without losing anything",
            [] { PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0); }},
        ShellRestartCase{"while the menu is up",
                         [] {
                             sim::answerMenus([](const sim::MenuRecord&) {
                                 restartShellAndWait();
                                 EXPECT_EQ(sim::trayIcons().size(), 1u) << "back with the menu up";
                                 return UINT_PTR{0};
                             });
                             PostMessageW(sim::findOwnWindow(L"TrayIconApp"), WM_TRAYICON, 1,
                                          WM_RBUTTONUP);
                             sim::pumpThreadMessages();
                         }},
        ShellRestartCase{"while a box is up", [] {
                             sim::answerMessageBoxes([](const sim::MessageBoxRecord&) {
                                 restartShellAndWait();
                                 EXPECT_EQ(sim::trayIcons().size(), 1u) << "back with the box up";
                                 return IDOK;
                             });
                             PostMessageW(sim::findOwnWindow(L"TrayIconApp"), WM_TRAYICON, 1,
                                          WM_LBUTTONUP);
                             sim::pumpThreadMessages();
                         }}));

TEST_F(TrayTest, ShellThatWasNotRunningAtStart_GetsTheIconWhenItComes) {
    sim::reset();
    sim::stopShell();
    appInstance = sim::moduleHandle();
    tray = createTrayIcon(loadAppIcon());
    ASSERT_TRUE(sim::trayIcons().empty());
    ASSERT_TRUE(shellNewsHandled());

    restartShellAndWait();

    ASSERT_EQ(sim::trayIcons().size(), 1u);
    EXPECT_EQ(sim::trayIcons()[0].window, tray);
    EXPECT_EQ(sim::trayIcons()[0].tip, L"Velmora Demo");
}

TEST_F(TrayTest, WindowThatHearsTheShell_IsHiddenTopLevelOnAThreadOfItsOwn_NeverOneToSwitchTo) {
    const HWND watch = shellWatchWindow();
    ASSERT_NE(watch, nullptr);
    EXPECT_TRUE(inZOrder(watch)) << "a broadcast reaches top-level windows only";
    EXPECT_FALSE(IsWindowVisible(watch));
    EXPECT_EQ(isSwitchableWindow(watch), 0);
    EXPECT_NE(GetWindowThreadProcessId(watch, nullptr), GetCurrentThreadId())
        << "the main thread pauses; a broadcast must not wait for it";
}

TEST_F(TrayTest, IconTakenAwayForGood_StaysAwayWhenTheShellRestarts) {
    removeTrayIcon();  // as on Exit, or before the program ends without its shortcut
    ASSERT_TRUE(sim::trayIcons().empty());

    restartShellAndWait();

    EXPECT_TRUE(sim::trayIcons().empty());
}

// The program started while Explorer was away, so no virtual-desktop manager
// could be made. Once the shell announces its new taskbar, one is made, and
// it leaves out the windows of other desktops again.
TEST_F(TrayTest, ShellBackAfterTheStart_AnswersForTheDesktopsThroughANewManager) {
    sim::reset();
    sim::stopShell();
    appInstance = sim::moduleHandle();
    tray = createTrayIcon(loadAppIcon());
    ASSERT_TRUE(shellNewsHandled());
    sim::setWindowManagerPresent(false);  // only the manager tells the desktops apart
    const HWND elsewhere = sim::addAppWindow(L"Elsewhere", L"C:\\Apps\\elsewhere.exe");
    const HWND here = sim::addAppWindow(L"Here", L"C:\\Apps\\here.exe");
    sim::moveToDesktop(elsewhere, 1);
    DesktopManagerLink link;
    link.manager = createDesktopManager(here);
    ASSERT_EQ(link.manager, nullptr);

    restartShellAndWait();
    std::vector<HWND> handles;
    std::vector<WindowEntry> list;
    buildWindowList(handles, list, link);

    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].handle, here);
    EXPECT_EQ(sim::desktopManagersHeld(), 1);
}
