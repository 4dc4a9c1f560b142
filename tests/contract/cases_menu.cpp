// Contract cases about menu mode, which the keyboard opens: Alt down and up
// with no other key between takes the window in front into its menu, and a
// window in its menu keeps the foreground from other programs.
#include "contract/contract.h"

namespace {

constexpr BYTE maskKey = 0xE8;  // unassigned: what the hook sends between Alt down and up

bool inMenu(DWORD thread) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(thread, &info) && (info.flags & GUI_INMENUMODE) != 0;
}

void key(BYTE virtualKey, bool down) {
    keybd_event(virtualKey, 0, down ? 0 : KEYEVENTF_KEYUP, 0);
}

// A menu opens at once; one that did not open is judged a little later, once
// the window's thread has had the keys.
int menuAfterKeys(DWORD thread) {
    for (int poll = 0; poll < 30; ++poll) {
        if (inMenu(thread)) return 1;
        world::letTimePass(20);
    }
    return inMenu(thread) ? 1 : 0;
}

void closeMenu(DWORD thread) {
    key(VK_ESCAPE, true);
    key(VK_ESCAPE, false);
    world::waitUntil([&] { return !inMenu(thread); });
}

// https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-getguithreadinfo
// (GUI_INMENUMODE: "The thread's active window is in menu mode");
// https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-setforegroundwindow
// (Remarks: all of these must hold, among them "No menus are active")
std::string menuModeFromTheKeyboard() {
    world::Program program = world::openProgram(
        {world::WindowSpec{L"Contract menu A"}, world::WindowSpec{L"Contract menu B"}});
    HWND a = program.windows[0], b = program.windows[1];
    Names names = {{a, "A"}, {b, "B"}};
    const DWORD thread = GetWindowThreadProcessId(a, nullptr);
    std::string out;
    note(out, "A.forward", bringForward(a));
    key(VK_MENU, true);
    key(VK_MENU, false);
    note(out, "altAlone.menu", menuAfterKeys(thread));
    closeMenu(thread);
    note(out, "escape.menu", inMenu(thread) ? 1 : 0);
    key(VK_MENU, true);
    key(maskKey, true);
    key(maskKey, false);
    key(VK_MENU, false);
    note(out, "keyBetween.menu", menuAfterKeys(thread));
    key(VK_MENU, true);
    key(maskKey, false);
    key(VK_MENU, false);
    note(out, "keyUpBetween.menu", menuAfterKeys(thread));
    closeMenu(thread);
    key(VK_MENU, true);
    key(VK_MENU, false);
    note(out, "again.menu", menuAfterKeys(thread));
    const BOOL granted = SetForegroundWindow(b);
    note(out, "B.granted",
         granted && world::waitUntil([&] { return GetForegroundWindow() == b; }) ? 1 : 0);
    note(out, "front", which(GetForegroundWindow(), names));
    note(out, "A.menu", inMenu(thread) ? 1 : 0);
    closeMenu(thread);
    return out;
}

}  // namespace

void addMenuCases(std::vector<ContractCase>& cases) {
    cases.push_back(
        {"Alt down and up with no key between takes the window in front into its menu, a key "
         "between (a key-up too) does not; while a menu is active, another program's window is "
         "refused the foreground",
         menuModeFromTheKeyboard,
         "A.forward=1 altAlone.menu=1 escape.menu=0 keyBetween.menu=0 keyUpBetween.menu=0 "
         "again.menu=1 B.granted=0 front=A A.menu=1",
         "A.forward=1 altAlone.menu=1 escape.menu=0 keyBetween.menu=0 keyUpBetween.menu=0 "
         "again.menu=1 B.granted=1 front=B A.menu=1"});
}
