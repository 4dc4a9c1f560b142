// Contract cases about windows: ancestry and owners, styles, visibility,
// minimising, z-order and the foreground, and windows that have gone.
#include "contract/contract.h"

#include <algorithm>
#include <utility>

namespace {

bool flag(LONG value, DWORD bits) {
    return (static_cast<DWORD>(value) & bits) != 0;
}

std::string ancestryOfAnotherProgram() {
    world::WindowSpec owner{L"Contract owner"};
    world::WindowSpec owned{L"Contract owned"};
    owned.owner = 0;
    world::WindowSpec child{L"Contract child"};
    child.style = WS_CHILD | WS_VISIBLE;
    child.parent = 0;
    world::WindowSpec popup{L"Contract owned popup"};
    popup.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    popup.owner = 0;
    world::Program program = world::openProgram({owner, owned, child, popup});
    HWND a = program.windows[0], b = program.windows[1], c = program.windows[2];
    HWND d = program.windows[3];
    Names names = {{a, "A"}, {b, "B"}, {c, "C"}, {d, "D"}, {GetDesktopWindow(), "desktop"}};
    std::string out;
    for (const auto& [window, name] : Names{{a, "A"}, {b, "B"}, {c, "C"}, {d, "D"}}) {
        std::string n = name;
        note(out, n + ".root", which(GetAncestor(window, GA_ROOT), names));
        note(out, n + ".rootowner", which(GetAncestor(window, GA_ROOTOWNER), names));
        note(out, n + ".parent", which(GetAncestor(window, GA_PARENT), names));
        note(out, n + ".owner", which(GetWindow(window, GW_OWNER), names));
        DWORD processId = 0;
        DWORD threadId = GetWindowThreadProcessId(window, &processId);
        note(out, n + ".process", processId == program.processId ? "program" : "other");
        note(out, n + ".thread",
             threadId != 0 && threadId == GetWindowThreadProcessId(a, nullptr) ? "program's"
                                                                               : "other");
    }
    return out;
}

std::string ancestryOfOwnWindows() {
    HWND top = openOwnWindow(L"Contract own top", WS_OVERLAPPEDWINDOW, 0, nullptr);
    HWND owned = openOwnWindow(L"Contract own owned", WS_OVERLAPPEDWINDOW, 0, top);
    HWND child = openOwnWindow(L"Contract own child", WS_CHILD, 0, top);
    HWND messageOnly = openOwnWindow(L"Contract message-only", 0, 0, HWND_MESSAGE);
    Names names = {{top, "T"},
                   {owned, "O"},
                   {child, "C"},
                   {messageOnly, "M"},
                   {GetDesktopWindow(), "desktop"}};
    std::string out;
    for (const auto& [window, name] : Names{{owned, "O"}, {child, "C"}, {messageOnly, "M"}}) {
        std::string n = name;
        note(out, n + ".root", which(GetAncestor(window, GA_ROOT), names));
        note(out, n + ".rootowner", which(GetAncestor(window, GA_ROOTOWNER), names));
        note(out, n + ".owner", which(GetWindow(window, GW_OWNER), names));
        DWORD processId = 0;
        DWORD threadId = GetWindowThreadProcessId(window, &processId);
        note(out, n + ".ours",
             processId == world::ownProcessId() && threadId == GetCurrentThreadId() ? 1 : 0);
    }
    HWND parentOfMessageOnly = GetAncestor(messageOnly, GA_PARENT);
    note(out, "M.parent",
         parentOfMessageOnly ? "class " + shown(classOf(parentOfMessageOnly)) : "null");
    note(out, "M.visible", IsWindowVisible(messageOnly));
    note(out, "M.found", FindWindowW(ownClassName(), L"Contract message-only") != nullptr);
    note(out, "listed", enumerationOrder(names));
    for (HWND window : {messageOnly, child, owned, top}) DestroyWindow(window);
    return out;
}

struct StyledWindow {
    const char* name;
    DWORD style;
    DWORD exStyle;
};

std::string stylesReadBack() {
    const std::vector<StyledWindow> kinds = {
        {"plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0},
        {"tool", WS_OVERLAPPEDWINDOW | WS_VISIBLE, WS_EX_TOOLWINDOW},
        {"app", WS_OVERLAPPEDWINDOW | WS_VISIBLE, WS_EX_APPWINDOW},
        {"toolapp", WS_OVERLAPPEDWINDOW | WS_VISIBLE, WS_EX_TOOLWINDOW | WS_EX_APPWINDOW},
        {"topmost", WS_OVERLAPPEDWINDOW | WS_VISIBLE, WS_EX_TOPMOST},
        {"popup", WS_POPUP | WS_VISIBLE, 0},
    };
    std::vector<world::WindowSpec> wanted;
    for (const StyledWindow& kind : kinds) {
        world::WindowSpec desc{L"Contract styled"};
        desc.style = kind.style;
        desc.exStyle = kind.exStyle;
        wanted.push_back(desc);
    }
    world::Program program = world::openProgram(wanted);
    std::string out;
    for (size_t i = 0; i < kinds.size(); ++i) {
        HWND window = program.windows[i];
        LONG style = GetWindowLongW(window, GWL_STYLE);
        LONG exStyle = GetWindowLongW(window, GWL_EXSTYLE);
        std::string flags;
        if (flag(exStyle, WS_EX_TOOLWINDOW)) flags += "T";
        if (flag(exStyle, WS_EX_APPWINDOW)) flags += "A";
        if (flag(exStyle, WS_EX_TOPMOST)) flags += "M";
        if (flag(style, WS_VISIBLE)) flags += "v";
        if (flag(style, WS_CAPTION)) flags += "c";
        if (flag(style, WS_POPUP)) flags += "p";
        if (flag(style, WS_CHILD)) flags += "h";
        note(out, kinds[i].name, flags);
    }
    SetLastError(0);
    note(out, "badIndex", GetWindowLongW(program.windows[0], 12345));
    note(out, "badIndex.err", GetLastError());
    return out;
}

std::string visibilityFollowsShowWindow() {
    world::WindowSpec hidden{L"Contract hidden"};
    hidden.style = WS_OVERLAPPEDWINDOW;
    world::Program program = world::openProgram({hidden});
    HWND window = program.windows[0];
    std::string out;
    note(out, "before", IsWindowVisible(window));
    note(out, "show.was", ShowWindow(window, SW_SHOW) ? 1 : 0);
    world::waitUntil([&] { return IsWindowVisible(window) != FALSE; });
    note(out, "shown", IsWindowVisible(window));
    note(out, "style", flag(GetWindowLongW(window, GWL_STYLE), WS_VISIBLE));
    note(out, "hide.was", ShowWindow(window, SW_HIDE) ? 1 : 0);
    world::waitUntil([&] { return IsWindowVisible(window) == FALSE; });
    note(out, "hidden", IsWindowVisible(window));
    return out;
}

std::string placementState(HWND window) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    BOOL read = GetWindowPlacement(window, &placement);
    std::string out;
    note(out, "iconic", IsIconic(window) ? 1 : 0);
    note(out, "minstyle", flag(GetWindowLongW(window, GWL_STYLE), WS_MINIMIZE));
    note(out, "visible", IsWindowVisible(window) ? 1 : 0);
    note(out, "placement", read ? static_cast<long long>(placement.showCmd) : -1);
    return out;
}

std::string minimiseAndRestore() {
    world::Program program = world::openProgram({world::WindowSpec{L"Contract minimised"}});
    HWND window = program.windows[0];
    std::string out = "normal: " + placementState(window);
    ShowWindow(window, SW_MINIMIZE);
    world::waitUntil([&] { return IsIconic(window) != FALSE; });
    out += " minimised: " + placementState(window);
    ShowWindow(window, SW_RESTORE);
    world::waitUntil([&] { return IsIconic(window) == FALSE; });
    out += " restored: " + placementState(window);
    return out;
}

std::string forwardWindowsLeadTheEnumeration() {
    world::Program program =
        world::openProgram({world::WindowSpec{L"Contract A"}, world::WindowSpec{L"Contract B"},
                            world::WindowSpec{L"Contract C"}});
    Names names = {{program.windows[0], "A"}, {program.windows[1], "B"}, {program.windows[2], "C"}};
    std::string out;
    // Another program's window rises when its own thread handles the
    // activation, a little after the foreground has changed.
    note(out, "A.forward", bringForward(program.windows[0]));
    world::waitUntil([&] { return enumerationOrder(names)[0] == 'A'; });
    note(out, "order", enumerationOrder(names));
    note(out, "B.forward", bringForward(program.windows[1]));
    world::waitUntil([&] { return enumerationOrder(names)[0] == 'B'; });
    note(out, "order", enumerationOrder(names));
    return out;
}

std::string foregroundRequests() {
    world::Program program = world::openProgram(
        {world::WindowSpec{L"Contract front A"}, world::WindowSpec{L"Contract front B"}});
    world::Program doomed = world::openProgram({world::WindowSpec{L"Contract front gone"}});
    HWND gone = doomed.windows[0];
    world::endProgram(doomed);
    Names names = {{program.windows[0], "A"}, {program.windows[1], "B"}, {gone, "gone"}};
    std::string out;
    note(out, "A.forward", bringForward(program.windows[0]));
    tapHarmlessKey();
    note(out, "gone.granted", SetForegroundWindow(gone) ? 1 : 0);
    note(out, "front", which(GetForegroundWindow(), names));
    note(out, "flash.B", FlashWindow(program.windows[1], TRUE) ? 1 : 0);
    note(out, "flash.gone", FlashWindow(gone, TRUE) ? 1 : 0);
    return out;
}

std::string findWindowByClassAndTitle() {
    world::WindowSpec shown{L"Contract find"};
    world::WindowSpec hidden{L"Contract find hidden"};
    hidden.className = L"ContractHiddenClass";
    hidden.style = WS_OVERLAPPEDWINDOW;
    world::Program program = world::openProgram({shown, hidden});
    Names names = {{program.windows[0], "shown"}, {program.windows[1], "hidden"}};
    std::string out;
    note(out, "byBoth", which(FindWindowW(L"ContractWindow", L"Contract find"), names));
    note(out, "byTitle", which(FindWindowW(nullptr, L"Contract find hidden"), names));
    note(out, "byClass", which(FindWindowW(L"ContractHiddenClass", nullptr), names));
    note(out, "noTitle", which(FindWindowW(L"ContractWindow", L"No such contract window"), names));
    note(out, "otherCase", which(FindWindowW(L"contractwindow", L"CONTRACT FIND"), names));
    return out;
}

std::string desktopAndShellWindows() {
    HWND desktop = GetDesktopWindow();
    std::string out;
    note(out, "desktop.class", shown(classOf(desktop)));
    note(out, "desktop.isWindow", IsWindow(desktop) ? 1 : 0);
    HWND shell = GetShellWindow();
    note(out, "shell", shell ? "present" : "null");
    return out;
}

std::string goneWindowFailsEveryRead() {
    world::Program program = world::openProgram({world::WindowSpec{L"Contract gone"}});
    HWND window = program.windows[0];
    world::endProgram(program);
    std::string out;
    note(out, "isWindow", IsWindow(window));
    wchar_t text[64];
    std::fill(std::begin(text), std::end(text), L'x');
    note(out, "text", GetWindowTextW(window, text, 64));
    note(out, "cleared", text[0] == 0 ? 1 : 0);
    note(out, "length", GetWindowTextLengthW(window));
    note(out, "class", GetClassNameW(window, text, 64));
    SetLastError(0);
    note(out, "style", GetWindowLongW(window, GWL_STYLE));
    note(out, "style.err", GetLastError());
    note(out, "thread", GetWindowThreadProcessId(window, nullptr));
    note(out, "visible", IsWindowVisible(window));
    note(out, "iconic", IsIconic(window));
    note(out, "root", GetAncestor(window, GA_ROOT) ? "handle" : "null");
    note(out, "owner", GetWindow(window, GW_OWNER) ? "handle" : "null");
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    note(out, "placement", GetWindowPlacement(window, &placement));
    note(out, "show", ShowWindow(window, SW_RESTORE));
    SetLastError(0);
    note(out, "post", PostMessageW(window, WM_NULL, 0, 0));
    note(out, "post.err", GetLastError());
    note(out, "destroy", DestroyWindow(window));
    return out;
}

// The length is read, the window goes, then the text is read with a buffer
// sized from that length: the read fails inside the buffer.
std::string windowGoneBetweenTwoCalls() {
    world::Program program = world::openProgram({world::WindowSpec{L"Contract between calls"}});
    HWND window = program.windows[0];
    int length = GetWindowTextLengthW(window);
    world::endProgram(program);
    std::vector<wchar_t> text(static_cast<size_t>(length) + 9, L'x');
    std::string out;
    note(out, "length", length);
    note(out, "read", GetWindowTextW(window, text.data(), length + 1));
    note(out, "cleared", text[0] == 0 ? 1 : 0);
    note(out, "beyond",
         std::all_of(text.begin() + length + 1, text.end(),
                     [](wchar_t unit) { return unit == L'x'; })
             ? "untouched"
             : "written");
    char narrow[8] = "xxxxxxx";
    note(out, "narrow", GetWindowTextA(window, narrow, 4));
    note(out, "narrow.beyond", narrow[4] == 'x' ? "untouched" : "written");
    return out;
}

}  // namespace

void addWindowCases(std::vector<ContractCase>& cases) {
    cases.push_back(
        {"another program's owned, child and owned popup windows have the ancestry "
         "and owner that the switchable-window test reads: GA_ROOTOWNER walks to "
         "the owner of a popup only",
         ancestryOfAnotherProgram,
         "A.root=A A.rootowner=A A.parent=desktop A.owner=null A.process=program "
         "A.thread=program's B.root=B B.rootowner=B B.parent=desktop B.owner=A "
         "B.process=program B.thread=program's C.root=A C.rootowner=A C.parent=A "
         "C.owner=null C.process=program C.thread=program's D.root=D D.rootowner=A "
         "D.parent=desktop D.owner=A D.process=program D.thread=program's",
         ""});
    cases.push_back(
        {"our own owned, child and message-only windows: a parent without WS_CHILD is an owner, "
         "a message-only window is its own root, neither listed nor visible, yet FindWindowW finds "
         "it",
         ancestryOfOwnWindows,
         "O.root=O O.rootowner=O O.owner=T O.ours=1 C.root=T C.rootowner=T C.owner=null C.ours=1 "
         "M.root=M M.rootowner=M M.owner=null M.ours=1 M.parent=class 'Message' M.visible=0 "
         "M.found=1 listed=OT",
         ""});
    cases.push_back({"tool-window, app-window and topmost styles read back as they were set",
                     stylesReadBack,
                     "plain=vc tool=Tvc app=Avc toolapp=TAvc topmost=Mvc popup=vp badIndex=0 "
                     "badIndex.err=1413",
                     ""});
    cases.push_back({"visibility follows ShowWindow, which tells whether the window was visible",
                     visibilityFollowsShowWindow,
                     "before=0 show.was=0 shown=1 style=1 hide.was=1 hidden=0", ""});
    cases.push_back(
        {"a minimised window is iconic, carries WS_MINIMIZE, stays visible and its placement says "
         "SW_SHOWMINIMIZED; restored, all of that is undone",
         minimiseAndRestore,
         "normal: iconic=0 minstyle=0 visible=1 placement=1 minimised: iconic=1 minstyle=1 "
         "visible=1 placement=2 restored: iconic=0 minstyle=0 visible=1 placement=1",
         ""});
    cases.push_back({"a window brought forward comes first in EnumWindows",
                     forwardWindowsLeadTheEnumeration,
                     "A.forward=1 order=ACB B.forward=1 order=BAC", ""});
    cases.push_back(
        {"SetForegroundWindow after a key tap of ours moves the foreground; for a "
         "window that has gone it fails and the foreground stays",
         foregroundRequests, "A.forward=1 gone.granted=0 front=A flash.B=0 flash.gone=0", ""});
    cases.push_back(
        {"FindWindowW finds another program's windows by class and title in any case, hidden "
         "ones too, and nothing for a title no window has",
         findWindowByClassAndTitle,
         "byBoth=shown byTitle=hidden byClass=hidden noTitle=null otherCase=shown", ""});
    cases.push_back({"the desktop window has class #32769 and the shell has a window",
                     desktopAndShellWindows,
                     "desktop.class='#32769' desktop.isWindow=1 shell=present",
                     "desktop.class='#32769' desktop.isWindow=1 shell=null"});
    cases.push_back(
        {"every read of a window that has gone fails without touching more than the first unit",
         goneWindowFailsEveryRead,
         "isWindow=0 text=0 cleared=1 length=0 class=0 style=0 style.err=1400 thread=0 visible=0 "
         "iconic=0 root=null owner=null placement=0 show=0 post=0 post.err=1400 destroy=0",
         ""});
    cases.push_back(
        {"a window that goes between the length read and the text read gives an "
         "empty text and nothing past the buffer",
         windowGoneBetweenTwoCalls,
         "length=22 read=0 cleared=1 beyond=untouched narrow=0 narrow.beyond=untouched", ""});
}
