#include "windows/window_list.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/desktop_test.h"
#include "support/window_entries.h"

namespace {

class WindowListTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        CapturedOutput quiet;
        link.manager = createDesktopManager(GetForegroundWindow());
        ASSERT_NE(link.manager, nullptr);
        manager = link.manager;
    }

    std::vector<WindowEntry> build(DesktopManagerLink& withManager) {
        buildWindowList(handleList, windowList, withManager);
        return windowList;
    }
    std::vector<WindowEntry> build() { return build(link); }

    // One window for each of the manager's answers, top first: on the
    // current desktop, on desktop 1, and one whose question fails.
    struct ThreeAnswers {
        HWND here;
        HWND elsewhere;
        HWND failing;
    };
    static ThreeAnswers addWindowsForTheManagersThreeAnswers() {
        HWND failing = sim::addAppWindow(L"Failing", L"C:\\Apps\\failing.exe");
        HWND elsewhere = sim::addAppWindow(L"Elsewhere", L"C:\\Apps\\elsewhere.exe");
        HWND here = sim::addAppWindow(L"Here", L"C:\\Apps\\here.exe");
        sim::moveToDesktop(elsewhere, 1);
        sim::failDesktopQuery(failing, true);
        return {here, elsewhere, failing};
    }

    DesktopManagerLink link;
    IVirtualDesktopManager* manager = nullptr;  // the one made at the start
    std::vector<HWND> handleList;
    std::vector<WindowEntry> windowList;
};

TEST_F(WindowListTest, NoSwitchableWindow_GivesAnEmptyList) {
    sim::WindowSpec hidden{L"Hidden"};
    hidden.style = WS_OVERLAPPEDWINDOW;
    sim::addWindow(hidden);
    sim::WindowSpec tool{L"Palette"};
    tool.exStyle = WS_EX_TOOLWINDOW;
    sim::addWindow(tool);
    sim::addWindow(sim::WindowSpec{L""});
    sim::addWindow(sim::WindowSpec{L"Program Manager"});

    EXPECT_TRUE(build().empty());
}

TEST_F(WindowListTest, SwitchableWindows_AreListedTopOfTheZOrderFirst_WithTheirTitles) {
    HWND c = sim::addAppWindow(L"Untitled - Notepad", L"C:\\Windows\\System32\\notepad.exe");
    HWND b = sim::addAppWindow(L"Untitled - Paint", L"C:\\Windows\\System32\\mspaint.exe");
    HWND a = sim::addAppWindow(L"Documents", L"C:\\Windows\\explorer.exe");

    const std::vector<WindowEntry> list = build();

    EXPECT_EQ(handlesOf(list), (std::vector<HWND>{a, b, c}));
    EXPECT_EQ(titlesOf(list),
              (std::vector<std::string>{"Documents", "Untitled - Paint", "Untitled - Notepad"}));
    for (const WindowEntry& entry : list) EXPECT_TRUE(entry.name.empty());
}

TEST_F(WindowListTest, WindowsThatAreNotSwitchable_AreLeftOutInBetween) {
    HWND c = sim::addAppWindow(L"C", L"C:\\Apps\\c.exe");
    sim::WindowSpec tool{L"Palette"};
    tool.exStyle = WS_EX_TOOLWINDOW;
    sim::addWindow(tool);
    HWND a = sim::addAppWindow(L"A", L"C:\\Apps\\a.exe");
    sim::WindowSpec owned{L"Find"};
    owned.owner = a;
    sim::addWindow(owned);

    EXPECT_EQ(handlesOf(build()), (std::vector<HWND>{a, c}));
}

TEST_F(WindowListTest, ForegroundWindow_IsListedLikeAnyOther) {
    HWND c = sim::addAppWindow(L"C", L"C:\\Apps\\c.exe");
    HWND b = sim::addAppWindow(L"B", L"C:\\Apps\\b.exe");
    HWND a = sim::addAppWindow(L"A", L"C:\\Apps\\a.exe");
    sim::clickWindow(b);

    EXPECT_EQ(handlesOf(build()), (std::vector<HWND>{b, a, c}));
}

// The manager's three answers, and no manager at all. A window whose
// question fails is listed: its desktop cannot be told, and the shell cloaks
// the windows of other desktops.
TEST_F(WindowListTest, WindowsTheManagerPlacesOnAnotherDesktop_AreLeftOut) {
    const auto [here, elsewhere, failing] = addWindowsForTheManagersThreeAnswers();
    const int queriesBefore = sim::desktopQueries();

    EXPECT_EQ(handlesOf(build()), (std::vector<HWND>{here, failing}));
    // The switchable-window test already leaves the cloaked window of the
    // other desktop out; the failing one is asked once, and its failure says
    // nothing about the manager.
    EXPECT_EQ(sim::desktopQueries() - queriesBefore, 2);
    EXPECT_EQ(sim::desktopManagersMade(), 1);
    EXPECT_EQ(sim::desktopManagersHeld(), 1);

    // Now the failing window is the one on another desktop, and cloaked.
    sim::setCurrentDesktop(1);
    EXPECT_EQ(handlesOf(build()), (std::vector<HWND>{elsewhere}));
    EXPECT_EQ(sim::callsOnReleasedManagers(), 0);
}

TEST_F(WindowListTest, WithoutAManager_EverySwitchableWindowIsListed_AndNothingIsAsked) {
    // A system without virtual desktops, where the shell cloaks no window for
    // being on another one.
    sim::setDesktopManagerAvailable(false);
    const auto [here, elsewhere, failing] = addWindowsForTheManagersThreeAnswers();
    const int queriesBefore = sim::desktopQueries();

    DesktopManagerLink absent;
    EXPECT_EQ(handlesOf(build(absent)), (std::vector<HWND>{here, elsewhere, failing}));
    EXPECT_EQ(desktopMembership(nullptr, elsewhere), DesktopMembership::OnCurrentDesktop);
    EXPECT_EQ(sim::desktopQueries(), queriesBefore);
}

TEST_F(WindowListTest, MembershipQuestion_GivesTheManagersThreeAnswers) {
    const auto [here, elsewhere, failing] = addWindowsForTheManagersThreeAnswers();

    EXPECT_EQ(desktopMembership(manager, here), DesktopMembership::OnCurrentDesktop);
    EXPECT_EQ(desktopMembership(manager, elsewhere), DesktopMembership::OnOtherDesktop);
    EXPECT_EQ(desktopMembership(manager, failing), DesktopMembership::QueryFailed);
}

TEST_F(WindowListTest, LongTitle_IsListedAsItsFirst255Units) {
    sim::addAppWindow(std::wstring(300, L'x'), L"C:\\Apps\\long.exe");

    const std::vector<WindowEntry> list = build();

    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].title, std::string(255, 'x'));
}

// Titles are read wide and listed as UTF-8, whatever the ANSI code page can
// show; a pair that the cut at 255 units would split is left out whole.
struct ListedTitle {
    const char* name;
    std::wstring title;
    std::string listed;
};

void PrintTo(const ListedTitle& row, std::ostream* out) {
    *out << row.name;
}

class ListedTitleTest : public WindowListTest, public ::testing::WithParamInterface<ListedTitle> {};

TEST_P(ListedTitleTest, TitleIsListedInUtf8) {
    sim::addAppWindow(GetParam().title, L"C:\\Apps\\titled.exe");

    const std::vector<WindowEntry> list = build();

    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].title, GetParam().listed);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, ListedTitleTest,
    ::testing::Values(ListedTitle{"Cyrillic", L"\u0411\u044e\u0434\u0436\u0435\u0442 - Doc",
                                  u8"\u0411\u044e\u0434\u0436\u0435\u0442 - Doc"},
                      ListedTitle{"Japanese", L"\u5831\u544a\u66f8 - Doc",
                                  u8"\u5831\u544a\u66f8 - Doc"},
                      ListedTitle{"Emoji", L"Chat \U0001F600", "Chat \xF0\x9F\x98\x80"},
                      ListedTitle{"LoneSurrogate", L"a\xDC00z", "a\xEF\xBF\xBDz"},
                      ListedTitle{"PairWhole_At255Units", std::wstring(253, L'x') + L"\U0001F600",
                                  std::string(253, 'x') + "\xF0\x9F\x98\x80"},
                      ListedTitle{"PairLeftOut_WhereTheCutWouldSplitIt",
                                  std::wstring(254, L'x') + L"\U0001F600", std::string(254, 'x')},
                      ListedTitle{"LoneHighSurrogate_EndingATitleOf255Units",
                                  std::wstring(254, L'x') + wchar_t(0xD83D),
                                  std::string(254, 'x') + "\xEF\xBF\xBD"},
                      ListedTitle{"CjkCutAt255Characters", std::wstring(300, L'\u4e2d'),
                                  [] {
                                      std::string cut;
                                      for (int i = 0; i < 255; ++i) cut += u8"\u4e2d";
                                      return cut;
                                  }()}),
    [](const ::testing::TestParamInfo<ListedTitle>& info) { return std::string(info.param.name); });

TEST_F(WindowListTest, WindowWhoseTitleReadFails_IsListedWithAnEmptyTitle) {
    HWND window = sim::addAppWindow(L"Untitled - Notepad", L"C:\\Apps\\notepad.exe");
    sim::failTitleReads(window, true);

    const std::vector<WindowEntry> list = build();

    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].handle, window);
    EXPECT_EQ(list[0].title, "");
}

TEST_F(WindowListTest, Rebuild_ForgetsWindowsClosedOrMovedSinceTheLastOne) {
    HWND moved = sim::addAppWindow(L"Moved", L"C:\\Apps\\moved.exe");
    HWND closed = sim::addAppWindow(L"Closed", L"C:\\Apps\\closed.exe");
    HWND kept = sim::addAppWindow(L"Kept", L"C:\\Apps\\kept.exe");
    ASSERT_EQ(build().size(), 3u);

    sim::destroyWindow(closed);
    sim::moveToDesktop(moved, 1);
    sim::setTitle(kept, L"Kept, renamed");
    HWND opened = sim::addAppWindow(L"Opened", L"C:\\Apps\\opened.exe");

    const std::vector<WindowEntry> list = build();
    EXPECT_EQ(handlesOf(list), (std::vector<HWND>{opened, kept}));
    EXPECT_EQ(titlesOf(list), (std::vector<std::string>{"Opened", "Kept, renamed"}));
}

TEST_F(WindowListTest, HandleList_KeepsItsStorageFromOneRefreshToTheNext) {
    std::vector<HWND> windows;
    for (int i = 0; i < 20; ++i)
        windows.push_back(sim::addAppWindow(L"Window", L"C:\\Apps\\app.exe"));
    build();
    const size_t capacity = handleList.capacity();
    for (int i = 1; i < 20; ++i) sim::destroyWindow(windows[i]);

    EXPECT_EQ(build().size(), 1u);
    EXPECT_GE(handleList.capacity(), capacity);
}

// ---- A manager that stops answering ------------------------------------------

struct ManagerFault {
    const char* name;
    std::function<void(HWND failing)> fault;
    bool elsewhereListed;   // only a manager that answers can leave it out
    int madePerRefresh[2];  // managers made by the first and the second refresh
    int heldAfterwards;
};

void PrintTo(const ManagerFault& row, std::ostream* out) {
    *out << row.name;
}

// The window manager cannot be asked here, so that which windows are listed
// shows what the virtual-desktop manager answered.
class ManagerFaultTest : public WindowListTest,
                         public ::testing::WithParamInterface<ManagerFault> {};

TEST_P(ManagerFaultTest, EveryWindowOfThisDesktopIsListed_WithAtMostOneManagerMadeAnew) {
    const ManagerFault& row = GetParam();
    sim::setWindowManagerPresent(false);
    const auto [here, elsewhere, failing] = addWindowsForTheManagersThreeAnswers();
    sim::failDesktopQuery(failing, false);
    const std::vector<HWND> expected = row.elsewhereListed
                                           ? std::vector<HWND>{here, elsewhere, failing}
                                           : std::vector<HWND>{here, failing};
    row.fault(failing);

    for (int refresh = 0; refresh < 2; ++refresh) {
        SCOPED_TRACE(refresh == 0 ? "first refresh" : "second refresh");
        const int madeBefore = sim::desktopManagersMade();
        CapturedOutput output;
        EXPECT_EQ(handlesOf(build()), expected);
        EXPECT_EQ(sim::desktopManagersMade() - madeBefore, row.madePerRefresh[refresh]);
        EXPECT_EQ(output.out() + output.err(), "") << "nothing is written";
    }
    EXPECT_EQ(sim::desktopManagersHeld(), row.heldAfterwards);
    EXPECT_EQ(sim::callsOnReleasedManagers(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ManagerFaultTest,
    ::testing::Values(
        ManagerFault{"ShellRestarted", [](HWND) { sim::restartShell(); }, false, {1, 0}, 1},
        ManagerFault{"ShellRestartsBetweenTwoQuestions",
                     [](HWND) { sim::restartShellAfterDesktopQueries(1); },
                     false,
                     {1, 0},
                     1},
        ManagerFault{"ShellAway", [](HWND) { sim::stopShell(); }, true, {0, 0}, 0},
        // Every manager, new ones too, finds the shell gone: one is made anew
        // and let go, and no other is tried in the next refresh moments later.
        ManagerFault{"EveryQuestionFindsTheConnectionCut",
                     [](HWND) { sim::failEveryDesktopQuery(RPC_E_DISCONNECTED); },
                     true,
                     {1, 0},
                     0},
        // A manager that fails every question for no reason of the shell's:
        // nothing can tell the desktops apart, and it is kept.
        ManagerFault{"EveryQuestionFails",
                     [](HWND) { sim::failEveryDesktopQuery(E_FAIL); },
                     true,
                     {0, 0},
                     1},
        ManagerFault{"OneWindowsQuestionFails",
                     [](HWND failing) { sim::failDesktopQuery(failing, true); },
                     false,
                     {0, 0},
                     1}),
    [](const ::testing::TestParamInfo<ManagerFault>& info) { return info.param.name; });

// On a healthy desktop some windows fail on their own, all day long: the
// shell has no view of a window just started, nor of some tool windows.
TEST_F(WindowListTest, AWindowTheManagerCannotPlace_KeepsTheManager_Over1000Refreshes) {
    const auto [here, elsewhere, failing] = addWindowsForTheManagersThreeAnswers();
    for (int refresh = 0; refresh < 1000; ++refresh) {
        sim::advance(kSeconds);  // no bound on time hides a manager made anew
        ASSERT_EQ(handlesOf(build()), (std::vector<HWND>{here, failing})) << "refresh " << refresh;
    }
    EXPECT_EQ(sim::desktopManagerRequests(), 1) << "only the one made at the start";
    EXPECT_EQ(link.manager, manager);
}

// Which failures of a question make the manager anew: only those that say
// the manager or the shell behind it is gone.
struct QuestionFailure {
    const char* name;
    HRESULT failure;
    bool shellGone;
};

void PrintTo(const QuestionFailure& row, std::ostream* out) {
    *out << row.name;
}

class QuestionFailureTest : public WindowListTest,
                            public ::testing::WithParamInterface<QuestionFailure> {};

TEST_P(QuestionFailureTest, MakesTheManagerAnew_OnlyWhenTheShellIsGone) {
    const QuestionFailure& row = GetParam();
    const HWND here = sim::addAppWindow(L"Here", L"C:\\Apps\\here.exe");
    sim::failEveryDesktopQuery(row.failure);
    EXPECT_EQ(desktopMembership(manager, here),
              row.shellGone ? DesktopMembership::ShellGone : DesktopMembership::QueryFailed);

    EXPECT_EQ(handlesOf(build()), (std::vector<HWND>{here}));
    EXPECT_EQ(sim::desktopManagerRequests(), row.shellGone ? 2 : 1);
    EXPECT_EQ(sim::callsOnReleasedManagers(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, QuestionFailureTest,
    ::testing::Values(
        QuestionFailure{"ElementNotFound", TYPE_E_ELEMENTNOTFOUND, false},
        QuestionFailure{"Unspecified", E_FAIL, false},
        QuestionFailure{"InvalidArgument", E_INVALIDARG, false},
        QuestionFailure{"InvalidHandle", E_HANDLE, false},
        QuestionFailure{"Disconnected", RPC_E_DISCONNECTED, true},
        QuestionFailure{"ServerDied", static_cast<HRESULT>(0x80010007), true},
        QuestionFailure{"ServerDiedCallNotRun", static_cast<HRESULT>(0x80010012), true},
        QuestionFailure{"ObjectNotConnected", static_cast<HRESULT>(0x800401FD), true},
        QuestionFailure{"RpcServerUnavailable", static_cast<HRESULT>(0x800706BA), true},
        QuestionFailure{"RpcCallFailed", static_cast<HRESULT>(0x800706BE), true},
        QuestionFailure{"RpcCallFailedNotRun", static_cast<HRESULT>(0x800706BF), true},
        QuestionFailure{"InvalidStateAfterTheShellCrashed", static_cast<HRESULT>(0x8007139F),
                        true}),
    [](const ::testing::TestParamInfo<QuestionFailure>& info) { return info.param.name; });

// While the shell is away, refreshes come one after another (every Alt+Tab,
// every window brought forward); a manager is sought at most once in five
// seconds of them, whether none can be made or each made finds it gone.
struct ShellAway {
    const char* name;
    std::function<void()> away;
    std::function<void()> back;
};

void PrintTo(const ShellAway& row, std::ostream* out) {
    *out << row.name;
}

class ShellAwayTest : public WindowListTest, public ::testing::WithParamInterface<ShellAway> {};

TEST_P(ShellAwayTest, AManagerIsSoughtAtMostOnceInFiveSeconds_AndMadeAgainOnceItIsBack) {
    const ShellAway& row = GetParam();
    sim::setWindowManagerPresent(false);
    const auto [here, elsewhere, failing] = addWindowsForTheManagersThreeAnswers();
    sim::failDesktopQuery(failing, false);
    row.away();
    const int requestsBefore = sim::desktopManagerRequests();

    // 19 s of refreshes 100 ms apart: one is sought at 0, 5, 10 and 15 s.
    for (int refresh = 0; refresh < 190; ++refresh) {
        ASSERT_EQ(handlesOf(build()), (std::vector<HWND>{here, elsewhere, failing}))
            << "nothing tells the desktops apart, at refresh " << refresh;
        sim::advance(100 * kMs);
    }
    EXPECT_EQ(sim::desktopManagerRequests() - requestsBefore, 4);

    row.back();
    build();
    EXPECT_EQ(sim::desktopManagersHeld(), 0) << "not before five seconds since the last";
    sim::advance(kSeconds);
    EXPECT_EQ(handlesOf(build()), (std::vector<HWND>{here, failing}));
    EXPECT_EQ(sim::desktopManagersHeld(), 1);
    EXPECT_EQ(sim::callsOnReleasedManagers(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ShellAwayTest,
    ::testing::Values(ShellAway{"ExplorerEnded", [] { sim::stopShell(); },
                                [] { sim::restartShell(); }},
                      ShellAway{"EveryManagerFindsTheConnectionCut",
                                [] { sim::failEveryDesktopQuery(RPC_E_DISCONNECTED); },
                                [] { sim::failEveryDesktopQuery(S_OK); }}),
    [](const ::testing::TestParamInfo<ShellAway>& info) { return info.param.name; });

// The shell's announcement of a new taskbar is not held back by the bound.
TEST_F(WindowListTest, ShellBackAndAnnounced_TheManagerIsMadeAtOnce) {
    const HWND here = sim::addAppWindow(L"Here", L"C:\\Apps\\here.exe");
    sim::stopShell();
    build();
    ASSERT_EQ(link.manager, nullptr);
    sim::restartShell();
    markDesktopManagerStale();

    EXPECT_EQ(handlesOf(build()), (std::vector<HWND>{here}));
    EXPECT_NE(link.manager, nullptr);
    EXPECT_EQ(sim::desktopManagersHeld(), 1);
}

// The manager made at the start stays in use while it answers.
TEST_F(WindowListTest, ManagerThatAnswers_IsKept) {
    addWindowsForTheManagersThreeAnswers();
    sim::failDesktopQuery(sim::zOrder().back(), false);
    build();
    build();
    EXPECT_EQ(link.manager, manager);
    EXPECT_EQ(sim::desktopManagersMade(), 1);
}

// The shell announced a new taskbar: the next question goes to a manager made
// anew, and the old one is never asked again.
TEST_F(WindowListTest, NewTaskbarAnnounced_TheNextQuestionGoesToANewManager) {
    const auto [here, elsewhere, failing] = addWindowsForTheManagersThreeAnswers();
    sim::failDesktopQuery(failing, false);
    sim::restartShell();
    markDesktopManagerStale();
    const int queriesBefore = sim::desktopQueries();

    EXPECT_EQ(handlesOf(build()), (std::vector<HWND>{here, failing}));
    EXPECT_EQ(sim::desktopQueries() - queriesBefore, 2) << "no question failed first";
    EXPECT_NE(link.manager, manager);
    EXPECT_EQ(sim::desktopManagersHeld(), 1);
}

// Where no manager could be made at the start (no virtual desktops, or the
// shell away), nothing is made again until the shell announces a taskbar.
TEST_F(WindowListTest, NoManagerAtTheStart_IsLookedForOnlyWhenTheShellAnnouncesItself) {
    sim::addAppWindow(L"Here", L"C:\\Apps\\here.exe");
    sim::stopShell();
    DesktopManagerLink none;
    none.manager = createDesktopManager(GetForegroundWindow());
    ASSERT_EQ(none.manager, nullptr);
    sim::restartShell();
    const int madeBefore = sim::desktopManagersMade();
    build(none);
    EXPECT_EQ(sim::desktopManagersMade(), madeBefore);

    markDesktopManagerStale();
    build(none);
    EXPECT_NE(none.manager, nullptr);
    EXPECT_EQ(sim::desktopManagersMade(), madeBefore + 1);
}

using DesktopManagerStartup = DesktopTest;

// The one line written at start about the foreground window, for each answer
// of the manager; a manager that cannot be created writes nothing and is absent.
TEST_F(DesktopManagerStartup, WritesOneLineAboutTheForegroundWindow) {
    enum class Foreground { OnCurrentDesktop, OnOtherDesktop, QueryFails };
    struct Case {
        const char* what;
        Foreground foreground;
        bool managerAvailable;
        int queries;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {"on the current desktop", Foreground::OnCurrentDesktop, true, 1,
         "The window is on the current virtual desktop.\n", ""},
        {"on another desktop", Foreground::OnOtherDesktop, true, 1,
         "The window is not on the current virtual desktop.\n", ""},
        {"query fails", Foreground::QueryFails, true, 1, "",
         "Failed to check if the window is on the current virtual desktop.\n"},
        {"no manager", Foreground::OnCurrentDesktop, false, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::reset();
        HWND foreground = sim::addAppWindow(L"Untitled - Notepad", L"C:\\Apps\\notepad.exe");
        sim::clickWindow(foreground);
        if (c.foreground == Foreground::OnOtherDesktop) sim::moveToDesktop(foreground, 1);
        if (c.foreground == Foreground::QueryFails) sim::failDesktopQuery(foreground, true);
        sim::setDesktopManagerAvailable(c.managerAvailable);

        CapturedOutput output;
        IVirtualDesktopManager* manager = createDesktopManager(foreground);

        EXPECT_EQ(manager != nullptr, c.managerAvailable);
        EXPECT_TRUE(sim::comInitialised());
        EXPECT_EQ(sim::desktopQueries(), c.queries);
        EXPECT_EQ(output.out(), c.out);
        EXPECT_EQ(output.err(), c.err);
    }
}

// ---- Where a program with a popup up stands -------------------------------------

// Notepad below Paint, and a window Notepad owns above both (Wine does not
// raise an owner with the popup it activates; Windows keeps owners below
// their popups): what that window is decides where Notepad stands.
struct OwnedWindowCase {
    const char* name;
    std::wstring title;
    DWORD style;
    DWORD exStyle;
    bool ownedByABox;    // owned by a box of Notepad's, itself below Paint
    bool ownerHidden;    // Notepad's window is a hidden one
    bool notepadRaised;  // Notepad stands first
    bool notepadListed;
};

void PrintTo(const OwnedWindowCase& c, std::ostream* out) {
    *out << c.name;
}

class OwnedWindowPlaceTest : public WindowListTest,
                             public ::testing::WithParamInterface<OwnedWindowCase> {};

TEST_P(OwnedWindowPlaceTest, ProgramStandsWhereItsHighestVisiblePopupStands) {
    const OwnedWindowCase& c = GetParam();
    sim::WindowSpec main{L"Untitled - Notepad"};
    main.imagePath = L"C:\\Windows\\System32\\notepad.exe";
    if (c.ownerHidden) main.style = WS_OVERLAPPEDWINDOW;
    const HWND notepad = sim::addWindow(main);
    DWORD notepadProcess = 0;
    GetWindowThreadProcessId(notepad, &notepadProcess);
    HWND owner = notepad;
    if (c.ownedByABox) {
        sim::WindowSpec saveAs{L"Save As", L"#32770"};
        saveAs.style = WS_VISIBLE | WS_POPUP | WS_CAPTION;
        saveAs.owner = notepad;
        saveAs.processId = notepadProcess;
        owner = sim::addWindow(saveAs);
    }
    const HWND paint =
        sim::addAppWindow(L"Untitled - Paint", L"C:\\Windows\\System32\\mspaint.exe");
    sim::WindowSpec popup{c.title, L"#32770"};
    popup.style = c.style;
    popup.exStyle = c.exStyle;
    popup.owner = owner;
    popup.processId = notepadProcess;
    const HWND window = sim::addWindow(popup);
    ASSERT_EQ(sim::zOrder().front(), window);

    std::vector<HWND> expected = {paint};
    if (c.notepadListed)
        expected.insert(c.notepadRaised ? expected.begin() : expected.end(), notepad);
    EXPECT_EQ(handlesOf(build()), expected);
}

constexpr DWORD kShownPopup = WS_VISIBLE | WS_POPUP | WS_CAPTION;

INSTANTIATE_TEST_SUITE_P(
    OwnedWindows, OwnedWindowPlaceTest,
    ::testing::Values(
        OwnedWindowCase{"ShownFindBox", L"Find", kShownPopup, 0, false, false, true, true},
        OwnedWindowCase{"FindBoxWithoutATitle", L"", kShownPopup, 0, false, false, true, true},
        OwnedWindowCase{"BoxOfABox", L"Confirm Save As", kShownPopup, 0, true, false, true, true},
        OwnedWindowCase{"FindBoxItsProgramHid", L"Find", WS_POPUP | WS_CAPTION, 0, false, false,
                        false, true},
        OwnedWindowCase{"Tooltip", L"", WS_VISIBLE | WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                        false, false, false, true},
        OwnedWindowCase{"DialogOfAHiddenOwner", L"Find", kShownPopup, 0, false, true, false,
                        false}),
    [](const ::testing::TestParamInfo<OwnedWindowCase>& info) { return info.param.name; });

// Two popups of one program: the program is listed once, where the higher stands.
TEST_F(WindowListTest, ProgramWithTwoPopupsUp_IsListedOnce) {
    const HWND notepad =
        sim::addAppWindow(L"Untitled - Notepad", L"C:\\Windows\\System32\\notepad.exe");
    DWORD notepadProcess = 0;
    GetWindowThreadProcessId(notepad, &notepadProcess);
    const HWND paint =
        sim::addAppWindow(L"Untitled - Paint", L"C:\\Windows\\System32\\mspaint.exe");
    for (const wchar_t* title : {L"Find", L"Replace"}) {
        sim::WindowSpec popup{title, L"#32770"};
        popup.style = kShownPopup;
        popup.owner = notepad;
        popup.processId = notepadProcess;
        sim::addWindow(popup);
    }
    EXPECT_EQ(handlesOf(build()), (std::vector<HWND>{notepad, paint}));
}

}  // namespace
