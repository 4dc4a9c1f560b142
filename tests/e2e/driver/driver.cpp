// velmora_driver.exe: the hands and eyes of the Wine end-to-end tests. It
// injects keys with SendInput, reads the foreground window, the top-level
// windows, the texts of message boxes and dialogs, presses their buttons and
// lists the windows that the product's own catalogue would list.
//
// Usage: velmora_driver.exe COMMAND ARGS... [+ COMMAND ARGS...]...
// Commands run in order; the first that fails ends the run with exit code 1.
// Output: one line per fact, "<fact> 0x<handle> key=value ... title=<text>",
// texts as UTF-8 with \t, \n, \r and other control characters escaped. The
// title comes last so that it may hold blanks.
//
// A window is chosen by one or more conditions, all of which must hold:
//   title=TEXT  class=TEXT  hwnd=0xHEX  visible=0|1  iconic=0|1  enabled=0|1
//   owner=0xHEX
// Dialogs (top-level "#32770" windows on screen) are chosen by caption=TEXT,
// text=TEXT (a child's whole text, '&' left out) and hwnd=0xHEX.
// Commands (TIMEOUT in milliseconds):
//   foreground | windows [all] | list-switchable
//   find MATCH... | wait-window TIMEOUT MATCH... | wait-gone TIMEOUT MATCH...
//   wait-foreground TIMEOUT MATCH... | wait-foreground-not TIMEOUT MATCH...
//   watch-foreground DURATION [QUIET] (and past DURATION until the foreground
//   window has stayed the same for QUIET ms) | wait-steady TIMEOUT STEADY
//   (until the foreground window has stayed the same for STEADY ms) |
//   wait-painted TIMEOUT MATCH... (until the window has no region left to paint)
//   activate MATCH... | close MATCH... | text MATCH...
//   dialogs | wait-dialog TIMEOUT [caption=..] [text=..] | press LABEL [caption=..]
//   measure-dialog [caption=..] [text=..] (each static text's width in its
//   font against its control and the dialog's client area)
//   tap tab|VK | type TEXT | alt-type TEXT | ctrl-type TEXT | alt-tab | alt-tab-tab
//   minimise MATCH... (ShowWindowAsync with SW_MINIMIZE: the window's own
//   thread minimises it when it comes to it)
//   alt-tab-every PERIOD DURATION (one quick Alt+Tab at the start of every
//   PERIOD ms for DURATION ms; says how many and how many started late)
//   tray-icon held | tray-icon gone | tray-icon forget (the notification
//   area's icon 1 of the product's message-only "TrayIconApp" window: held
//   when a change that changes nothing is accepted; forget removes it, as a
//   restarted shell has) | announce-taskbar [wait] (broadcasts
//   "TaskbarCreated"; with wait, until every window has answered)
//   resume (the machine woke from sleep: WM_POWERBROADCAST with
//   PBT_APMRESUMEAUTOMATIC, then PBT_APMRESUMESUSPEND, sent to every
//   top-level window; returns once all have answered) | session-unlock
//   (WM_WTSSESSION_CHANGE with WTS_SESSION_UNLOCK, sent to the product's
//   hidden top-level "VelmoraShellWatch" window, which registered for it)
//   sleep MS
// The measurements of scripts/bench are velmora_wine_bench.exe's
// (bench/wine/wine_bench.cpp).
#include "windows/executable_name.h"
#include "windows/window_entry.h"
#include "windows/window_list.h"

#include <windows.h>

#include "../common/desktop.h"
#include "../common/text.h"
#include "../common/utf8.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

namespace {

using Args = std::vector<std::wstring>;

// ---- text -----------------------------------------------------------------

std::wstring fromAnsi(const std::string& text) {
    if (text.empty()) return {};
    int size =
        MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

// Control characters become visible, so that one fact stays one line.
std::string escaped(const std::wstring& text) {
    std::string out;
    for (char c : toUtf8(text)) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (u < 0x20 || u == 0x7f) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", u);
            out += code;
        } else
            out += c;
    }
    return out;
}

bool fail(const std::string& line) {
    say("error " + line);
    return false;
}

// ---- windows ----------------------------------------------------------------

std::wstring windowTitle(HWND window) {
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    return text;
}

std::wstring windowClass(HWND window) {
    wchar_t text[256] = {};
    GetClassNameW(window, text, 256);
    return text;
}

DWORD windowProcess(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    return pid;
}

std::wstring processImage(DWORD pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process == nullptr) return L"?";
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    std::wstring image = QueryFullProcessImageNameW(process, 0, path, &size) ? path : L"?";
    CloseHandle(process);
    return image;
}

std::vector<HWND> childWindows(HWND parent) {
    std::vector<HWND> children;
    EnumChildWindows(
        parent,
        [](HWND window, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    return children;
}

std::string rectText(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
           std::to_string(rect.right) + "," + std::to_string(rect.bottom);
}

std::string describe(HWND window) {
    DWORD pid = windowProcess(window);
    return handleText(window) + " pid=" + std::to_string(pid) +
           " class=" + escaped(windowClass(window)) + " rect=" + rectText(window) +
           " image=" + escaped(processImage(pid)) + " title=" + escaped(windowTitle(window));
}

// ---- choosing a window ----------------------------------------------------------

struct Condition {
    std::wstring key;
    std::wstring value;
};

// KEY=VALUE arguments from the given one on; none at all chooses any dialog.
bool parseConditions(const Args& args, size_t from, std::vector<Condition>& conditions) {
    for (size_t i = from; i < args.size(); ++i) {
        const std::wstring& arg = args[i];
        size_t equals = arg.find(L'=');
        if (equals == std::wstring::npos || equals == 0)
            return fail("not a condition: " + toUtf8(arg));
        conditions.push_back({arg.substr(0, equals), arg.substr(equals + 1)});
    }
    return true;
}

// A window is chosen by one condition at least.
bool parseWindowConditions(const Args& args, size_t from, std::vector<Condition>& conditions) {
    if (!parseConditions(args, from, conditions)) return false;
    if (conditions.empty()) return fail("no window condition given");
    return true;
}

bool matches(HWND window, const std::vector<Condition>& conditions) {
    for (const Condition& c : conditions) {
        if (c.key == L"title") {
            if (windowTitle(window) != c.value) return false;
        } else if (c.key == L"class") {
            if (windowClass(window) != c.value) return false;
        } else if (c.key == L"hwnd") {
            if (reinterpret_cast<UINT_PTR>(window) != std::wcstoull(c.value.c_str(), nullptr, 0))
                return false;
        } else if (c.key == L"visible") {
            if ((IsWindowVisible(window) != 0) != (c.value == L"1")) return false;
        } else if (c.key == L"iconic") {
            if ((IsIconic(window) != 0) != (c.value == L"1")) return false;
        } else if (c.key == L"enabled") {
            if ((IsWindowEnabled(window) != 0) != (c.value == L"1")) return false;
        } else if (c.key == L"owner") {
            if (reinterpret_cast<UINT_PTR>(GetWindow(window, GW_OWNER)) !=
                std::wcstoull(c.value.c_str(), nullptr, 0))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

std::vector<HWND> findWindows(const std::vector<Condition>& conditions) {
    std::vector<HWND> found;
    for (HWND window : topLevelWindows())
        if (matches(window, conditions)) found.push_back(window);
    return found;
}

HWND findWindow(const std::vector<Condition>& conditions) {
    std::vector<HWND> found = findWindows(conditions);
    return found.empty() ? nullptr : found.front();
}

// ---- time ---------------------------------------------------------------------

// Polls until the test holds or the time is up; says how long it waited.
bool pollFor(int timeoutMs, const std::function<bool()>& test) {
    double start = nowMs();
    while (true) {
        if (test()) {
            say("waited-ms " + std::to_string(static_cast<long>(nowMs() - start)));
            return true;
        }
        if (nowMs() - start >= timeoutMs) return false;
        Sleep(5);
    }
}

// ---- keys ---------------------------------------------------------------------

void sendKey(WORD vk, bool up) {
    INPUT input = keyInput(vk, up);
    SendInput(1, &input, sizeof input);
}

// A short gap between events, as a hand would leave.
void keyStroke(WORD vk, bool up) {
    sendKey(vk, up);
    Sleep(15);
}

void tap(WORD vk) {
    keyStroke(vk, false);
    keyStroke(vk, true);
}

// "tab" or a virtual-key code.
bool parseKey(const std::wstring& name, WORD& vk) {
    if (name == L"tab") {
        vk = VK_TAB;
        return true;
    }
    wchar_t* end = nullptr;
    unsigned long value = std::wcstoul(name.c_str(), &end, 0);
    if (name.empty() || *end != L'\0' || value == 0 || value > 0xFE) return false;
    vk = static_cast<WORD>(value);
    return true;
}

bool typeText(const std::wstring& text) {
    for (wchar_t c : text) {
        SHORT scan = VkKeyScanW(c);
        if (scan == -1) return fail("no key for character " + toUtf8(std::wstring(1, c)));
        WORD vk = LOBYTE(scan);
        bool shift = (HIBYTE(scan) & 1) != 0;
        if (shift) keyStroke(VK_SHIFT, false);
        tap(vk);
        if (shift) keyStroke(VK_SHIFT, true);
    }
    return true;
}

// ---- dialogs ------------------------------------------------------------------

std::wstring withoutAmpersands(std::wstring text) {
    text.erase(std::remove(text.begin(), text.end(), L'&'), text.end());
    return text;
}

std::vector<HWND> visibleDialogs() {
    std::vector<HWND> dialogs;
    for (HWND window : topLevelWindows())
        if (IsWindowVisible(window) && windowClass(window) == L"#32770") dialogs.push_back(window);
    return dialogs;
}

// caption=TEXT and text=TEXT (a child's text, whole) select dialogs.
bool dialogMatches(HWND dialog, const std::vector<Condition>& conditions) {
    for (const Condition& c : conditions) {
        if (c.key == L"caption") {
            if (windowTitle(dialog) != c.value) return false;
        } else if (c.key == L"text") {
            bool found = false;
            for (HWND child : childWindows(dialog))
                if (withoutAmpersands(windowTitle(child)) == c.value) found = true;
            if (!found) return false;
        } else if (c.key == L"hwnd") {
            if (reinterpret_cast<UINT_PTR>(dialog) != std::wcstoull(c.value.c_str(), nullptr, 0))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

std::vector<HWND> matchingDialogs(const std::vector<Condition>& conditions) {
    std::vector<HWND> found;
    for (HWND dialog : visibleDialogs())
        if (dialogMatches(dialog, conditions)) found.push_back(dialog);
    return found;
}

void printDialog(HWND dialog) {
    LONG exStyle = GetWindowLongW(dialog, GWL_EXSTYLE);
    say("dialog " + handleText(dialog) + " pid=" + std::to_string(windowProcess(dialog)) +
        " topmost=" + std::to_string((exStyle & WS_EX_TOPMOST) ? 1 : 0) +
        " caption=" + escaped(windowTitle(dialog)));
    for (HWND child : childWindows(dialog)) {
        if (!IsWindowVisible(child)) continue;
        say("dialog-child " + handleText(dialog) + " id=" + std::to_string(GetDlgCtrlID(child)) +
            " class=" + escaped(windowClass(child)) + " text=" + escaped(windowTitle(child)));
    }
}

// The button's command goes to the dialog as a click would send it.
bool pressButton(HWND dialog, HWND button) {
    int id = GetDlgCtrlID(button);
    say("pressed " + handleText(dialog) + " id=" + std::to_string(id) +
        " text=" + escaped(windowTitle(button)));
    return PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                        reinterpret_cast<LPARAM>(button)) != 0;
}

// ---- commands -------------------------------------------------------------------

bool needArgs(const Args& args, size_t count, const char* usage) {
    if (args.size() >= count) return true;
    return fail(std::string("usage: ") + usage);
}

int intArg(const std::wstring& text) {
    return static_cast<int>(std::wcstol(text.c_str(), nullptr, 0));
}

bool cmdForeground(const Args&) {
    HWND window = GetForegroundWindow();
    say(window ? "foreground " + describe(window) : "foreground none");
    return true;
}

bool cmdWindows(const Args& args) {
    bool all = args.size() > 1 && args[1] == L"all";
    for (HWND window : topLevelWindows()) {
        bool visible = IsWindowVisible(window) != 0;
        if (!all && !visible) continue;
        DWORD pid = windowProcess(window);
        say("window " + handleText(window) + " visible=" + std::to_string(visible ? 1 : 0) +
            " exstyle=" + hex(static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE))) +
            " owner=" + handleText(GetWindow(window, GW_OWNER)) + " pid=" + std::to_string(pid) +
            " class=" + escaped(windowClass(window)) + " image=" +
            escaped(fileNameOf(processImage(pid))) + " title=" + escaped(windowTitle(window)));
    }
    return true;
}

// What the product's catalogue lists, by the product's own code.
bool cmdListSwitchable(const Args&) {
    DesktopManagerLink manager;
    manager.manager = createDesktopManager(GetForegroundWindow());
    say(std::string("desktop-manager ") + (manager.manager ? "present" : "absent"));
    std::vector<HWND> handles;
    std::vector<WindowEntry> entries;
    buildWindowList(handles, entries, manager);
    for (const WindowEntry& entry : entries)
        say("switchable " + handleText(entry.handle) + " exe=" + executableName(entry.handle) +
            " title-bytes=" + std::to_string(entry.title.size()) +
            " title=" + escaped(fromAnsi(entry.title)));
    say("switchable-count " + std::to_string(entries.size()));
    return true;
}

bool cmdFind(const Args& args) {
    std::vector<Condition> conditions;
    if (!parseWindowConditions(args, 1, conditions)) return false;
    std::vector<HWND> found = findWindows(conditions);
    for (HWND window : found) say("found " + describe(window));
    return found.empty() ? fail("no such window") : true;
}

bool cmdWaitWindow(const Args& args, bool untilGone) {
    if (!needArgs(args, 3, "wait-window|wait-gone TIMEOUT MATCH...")) return false;
    std::vector<Condition> conditions;
    if (!parseWindowConditions(args, 2, conditions)) return false;
    HWND found = nullptr;
    bool ok = pollFor(intArg(args[1]), [&] {
        found = findWindow(conditions);
        return untilGone ? found == nullptr : found != nullptr;
    });
    if (!ok) return fail(untilGone ? "timeout: window still there" : "timeout: no such window");
    if (!untilGone) say("found " + describe(found));
    return true;
}

bool cmdWaitForeground(const Args& args, bool wanted) {
    if (!needArgs(args, 3, "wait-foreground TIMEOUT MATCH...")) return false;
    std::vector<Condition> conditions;
    if (!parseWindowConditions(args, 2, conditions)) return false;
    bool ok = pollFor(intArg(args[1]), [&] {
        HWND window = GetForegroundWindow();
        return window != nullptr && matches(window, conditions) == wanted;
    });
    cmdForeground(args);
    return ok ? true : fail("timeout waiting for the foreground window");
}

constexpr double kShownScanMs = 100;

// The visible top-level windows, to tell a window that has just opened.
std::vector<HWND> visibleTopLevelWindows() {
    std::vector<HWND> visible;
    for (HWND window : topLevelWindows())
        if (IsWindowVisible(window)) visible.push_back(window);
    return visible;
}

// Says "at-ms N shown HWND ..." for every window that became visible since
// the last look, and remembers it.
void reportShownWindows(std::vector<HWND>& seen, double start) {
    for (HWND window : visibleTopLevelWindows()) {
        if (std::find(seen.begin(), seen.end(), window) != seen.end()) continue;
        seen.push_back(window);
        say("at-ms " + std::to_string(static_cast<long>(nowMs() - start)) + " shown " +
            describe(window));
    }
}

// Every change of the foreground window for DURATION ms, with the time since
// the start, and every window that opened meanwhile (a window that opens
// takes the front by itself). With QUIET it watches on past DURATION until
// the foreground window has stayed the same for QUIET ms, at most as long
// again, so that a late change on a busy machine is still seen.
bool cmdWatchForeground(const Args& args) {
    if (!needArgs(args, 2, "watch-foreground DURATION [QUIET]")) return false;
    const int duration = intArg(args[1]);
    const int quiet = args.size() > 2 ? intArg(args[2]) : 0;
    const double start = nowMs();
    std::vector<HWND> seen = visibleTopLevelWindows();
    HWND last = reinterpret_cast<HWND>(-1);
    double lastChange = start;
    double lastScan = start;
    for (;;) {
        const double elapsed = nowMs() - start;
        if (elapsed >= duration && (nowMs() - lastChange >= quiet || elapsed >= 2.0 * duration))
            break;
        HWND window = GetForegroundWindow();
        // Every window asked about is a call to Wine's server, which the
        // program under test waits on too: a look at all of them every
        // 100 ms and at each change, the foreground alone in between.
        if (window != last || nowMs() - lastScan >= kShownScanMs) {
            reportShownWindows(seen, start);
            lastScan = nowMs();
        }
        if (window != last) {
            last = window;
            lastChange = nowMs();
            say("at-ms " + std::to_string(static_cast<long>(lastChange - start)) + " foreground " +
                (window ? describe(window) : std::string("none")));
        }
        Sleep(5);
    }
    say("watched-ms " + std::to_string(static_cast<long>(nowMs() - start)));
    return true;
}

// A window on screen is not yet drawn: its program paints it when its
// thread comes to it, which on a busy machine can be a second later. Drawn
// once the system keeps no region of it to paint.
bool cmdWaitPainted(const Args& args) {
    if (!needArgs(args, 3, "wait-painted TIMEOUT MATCH...")) return false;
    std::vector<Condition> conditions;
    if (!parseWindowConditions(args, 2, conditions)) return false;
    HWND found = nullptr;
    bool ok = pollFor(intArg(args[1]), [&] {
        found = findWindow(conditions);
        return found != nullptr && !GetUpdateRect(found, nullptr, FALSE);
    });
    if (!ok) return fail(found ? "timeout: the window was not painted" : "timeout: no such window");
    say("painted " + describe(found));
    return true;
}

bool cmdWaitSteady(const Args& args) {
    if (!needArgs(args, 3, "wait-steady TIMEOUT STEADY")) return false;
    const int steadyMs = intArg(args[2]);
    HWND last = GetForegroundWindow();
    double since = nowMs();
    bool ok = pollFor(intArg(args[1]), [&] {
        HWND window = GetForegroundWindow();
        if (window != last) {
            last = window;
            since = nowMs();
        }
        return nowMs() - since >= steadyMs;
    });
    cmdForeground(args);
    return ok ? true : fail("timeout: the foreground window kept changing");
}

bool cmdActivate(const Args& args) {
    std::vector<Condition> conditions;
    if (!parseWindowConditions(args, 1, conditions)) return false;
    HWND window = findWindow(conditions);
    if (window == nullptr) return fail("no such window");
    BOOL result = SetForegroundWindow(window);
    say("activate " + handleText(window) + " result=" + std::to_string(result));
    return true;
}

// Asked without waiting: the window's own thread minimises it when it comes
// to it, so a program that does not answer holds up nobody.
bool cmdMinimise(const Args& args) {
    std::vector<Condition> conditions;
    if (!parseWindowConditions(args, 1, conditions)) return false;
    HWND window = findWindow(conditions);
    if (window == nullptr) return fail("no such window");
    say("minimise " + handleText(window));
    return ShowWindowAsync(window, SW_MINIMIZE) != 0 ? true : fail("minimise refused");
}

bool cmdClose(const Args& args) {
    std::vector<Condition> conditions;
    if (!parseWindowConditions(args, 1, conditions)) return false;
    std::vector<HWND> found = findWindows(conditions);
    for (HWND window : found) {
        say("close " + handleText(window));
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    return found.empty() ? fail("no such window") : true;
}

// ---- the notification area -------------------------------------------------

// The area refuses a change to an icon that it does not hold.
bool trayIconHeld(HWND tray) {
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = tray;
    icon.uID = 1;
    return Shell_NotifyIconW(NIM_MODIFY, &icon) != FALSE;
}

bool cmdTrayIcon(const Args& args) {
    if (!needArgs(args, 2, "tray-icon held|gone|forget")) return false;
    HWND tray = FindWindowExW(HWND_MESSAGE, nullptr, L"TrayIconApp", nullptr);
    if (tray == nullptr) return fail("no tray window");
    const bool held = trayIconHeld(tray);
    say(std::string("tray-icon ") + handleText(tray) + (held ? " held" : " not held"));
    if (args[1] == L"held") return held ? true : fail("the notification area holds no icon");
    if (args[1] == L"gone") return held ? fail("the notification area holds the icon") : true;
    if (args[1] != L"forget") return fail("tray-icon held|gone|forget");
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = tray;
    icon.uID = 1;
    return Shell_NotifyIconW(NIM_DELETE, &icon) != FALSE ? true : fail("the icon was not removed");
}

// What a shell that has made its taskbar anew tells every top-level window.
// With "wait" it sends instead of posting and returns once every window that
// is not hung has answered, so that what they did is done.
bool cmdAnnounceTaskbar(const Args& args) {
    const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    if (message == 0) return fail("TaskbarCreated could not be registered");
    if (args.size() > 1 && args[1] == L"wait") {
        DWORD_PTR answer = 0;
        return SendMessageTimeoutW(HWND_BROADCAST, message, 0, 0, SMTO_ABORTIFHUNG, 5000,
                                   &answer) != 0
                   ? true
                   : fail("broadcast not answered");
    }
    return PostMessageW(HWND_BROADCAST, message, 0, 0) != FALSE ? true : fail("broadcast refused");
}

// What the system tells every top-level window as the machine resumes from
// sleep, sent so that whatever the windows did is done when this returns.
bool cmdResume(const Args&) {
    for (WPARAM event : {WPARAM{PBT_APMRESUMEAUTOMATIC}, WPARAM{PBT_APMRESUMESUSPEND}}) {
        DWORD_PTR answer = 0;
        if (SendMessageTimeoutW(HWND_BROADCAST, WM_POWERBROADCAST, event, 0, SMTO_ABORTIFHUNG, 5000,
                                &answer) == 0)
            return fail("resume notice not answered");
    }
    say("resumed");
    return true;
}

// Wine has no lock screen: the unlock notice goes to the window that asked
// for the session's notices, as the session manager sends it.
bool cmdSessionUnlock(const Args&) {
    HWND watch = FindWindowW(L"VelmoraShellWatch", nullptr);
    if (watch == nullptr) return fail("no VelmoraShellWatch window");
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutW(watch, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 1, SMTO_ABORTIFHUNG,
                            5000, &answer) == 0)
        return fail("unlock notice not answered");
    say("unlocked " + handleText(watch));
    return true;
}

// The text of a window and of each of its descendants, read as the window
// itself answers WM_GETTEXT (an edit control's contents, for instance).
bool cmdText(const Args& args) {
    std::vector<Condition> conditions;
    if (!parseWindowConditions(args, 1, conditions)) return false;
    HWND window = findWindow(conditions);
    if (window == nullptr) return fail("no such window");
    std::vector<HWND> all{window};
    for (HWND child : childWindows(window)) all.push_back(child);
    for (HWND each : all) {
        DWORD_PTR length = 0;
        if (!SendMessageTimeoutW(each, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length))
            continue;
        std::wstring text(length + 1, L'\0');
        DWORD_PTR copied = 0;
        SendMessageTimeoutW(each, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()),
                            SMTO_ABORTIFHUNG, 2000, &copied);
        text.resize(copied);
        say("text " + handleText(each) + " class=" + escaped(windowClass(each)) +
            " text=" + escaped(text));
    }
    return true;
}

bool cmdDialogs(const Args&) {
    for (HWND dialog : visibleDialogs()) printDialog(dialog);
    return true;
}

// The text's width in the font the control was given. A font of another
// process cannot be selected here, so the template's own font stands in for
// it when that fails; the line says which was used.
int textWidthInFont(HDC dc, HWND control, const std::wstring& text, std::string& fontUsed) {
    HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    HFONT own = nullptr;
    fontUsed = "control";
    if (previous == nullptr) {
        own = CreateFontW(-MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, 0, 0,
                          0, DEFAULT_CHARSET, 0, 0, 0, 0, L"MS Shell Dlg 2");
        previous = SelectObject(dc, own);
        fontUsed = "MS-Shell-Dlg-2";
    }
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, previous);
    if (own != nullptr) DeleteObject(own);
    return size.cx;
}

// Every static text of the dialog against its control and the client area:
// "line <dialog> fits=0|1 inside=0|1 text-width=.. control=LEFT..RIGHT client=WIDTH font=..
// text=..".
bool cmdMeasureDialog(const Args& args) {
    std::vector<Condition> conditions;
    if (!parseConditions(args, 1, conditions)) return false;
    const std::vector<HWND> found = matchingDialogs(conditions);
    if (found.empty()) return fail("no such dialog");
    const HWND dialog = found.front();
    RECT client{};
    GetClientRect(dialog, &client);
    HDC dc = GetDC(dialog);
    for (HWND child : childWindows(dialog)) {
        if (windowClass(child) != L"Static" || !IsWindowVisible(child)) continue;
        RECT rect{};
        GetWindowRect(child, &rect);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
        const std::wstring text = windowTitle(child);
        std::string font;
        const int width = textWidthInFont(dc, child, text, font);
        const bool inside = rect.left >= 0 && rect.right <= client.right;
        say("line " + handleText(dialog) +
            " fits=" + std::to_string(width <= rect.right - rect.left ? 1 : 0) +
            " inside=" + std::to_string(inside ? 1 : 0) + " text-width=" + std::to_string(width) +
            " control=" + std::to_string(rect.left) + ".." + std::to_string(rect.right) +
            " client=" + std::to_string(client.right) + " font=" + font + " text=" + escaped(text));
    }
    ReleaseDC(dialog, dc);
    return true;
}

bool cmdWaitDialog(const Args& args) {
    if (!needArgs(args, 2, "wait-dialog TIMEOUT [caption=..] [text=..]")) return false;
    std::vector<Condition> conditions;
    if (!parseConditions(args, 2, conditions)) return false;
    std::vector<HWND> found;
    bool ok = pollFor(intArg(args[1]), [&] {
        found = matchingDialogs(conditions);
        return !found.empty();
    });
    if (!ok) return fail("timeout: no such dialog");
    for (HWND dialog : found) printDialog(dialog);
    return true;
}

bool cmdPress(const Args& args) {
    if (!needArgs(args, 2, "press LABEL [caption=..] [text=..] [hwnd=..]")) return false;
    std::vector<Condition> conditions;
    if (!parseConditions(args, 2, conditions)) return false;
    for (HWND dialog : matchingDialogs(conditions))
        for (HWND child : childWindows(dialog)) {
            if (windowClass(child) != L"Button" || !IsWindowVisible(child)) continue;
            if (withoutAmpersands(windowTitle(child)) == args[1]) return pressButton(dialog, child);
        }
    return fail("no such button: " + toUtf8(args[1]));
}

bool cmdTap(const Args& args) {
    WORD vk = 0;
    if (args.size() < 2 || !parseKey(args[1], vk)) return fail("usage: tap VK");
    tap(vk);
    return true;
}

// The text typed with a modifier held (0: none), as Alt+F or Ctrl+S.
bool cmdType(const Args& args, WORD modifier) {
    if (!needArgs(args, 2, "type TEXT")) return false;
    if (modifier != 0) keyStroke(modifier, false);
    bool ok = typeText(args[1]);
    if (modifier != 0) keyStroke(modifier, true);
    return ok;
}

// Alt+Tab as a hand makes it; with a second Tab 60 ms after the first.
bool cmdAltTab(bool twice) {
    keyStroke(VK_MENU, false);
    tap(VK_TAB);
    if (twice) {
        Sleep(60);
        tap(VK_TAB);
    }
    keyStroke(VK_MENU, true);
    say(twice ? "sent alt-tab-tab" : "sent alt-tab");
    return true;
}

// Alt+Tab as fast as a hurried hand: 5 ms between the four key events. The
// presses keep to a fixed beat; one that starts more than half a period late
// (a busy machine) is counted, not made up for.
bool cmdAltTabEvery(const Args& args) {
    if (!needArgs(args, 3, "alt-tab-every PERIOD DURATION")) return false;
    const int period = std::max(intArg(args[1]), 20);
    const int duration = intArg(args[2]);
    const double start = nowMs();
    int presses = 0;
    int late = 0;
    for (double beat = start; beat - start < duration; beat += period) {
        double now = nowMs();
        if (now < beat) Sleep(static_cast<DWORD>(beat - now));
        if (nowMs() - beat > period / 2.0) {
            ++late;
            beat = nowMs();
        }
        const WORD keys[4] = {VK_MENU, VK_TAB, VK_TAB, VK_MENU};
        for (int k = 0; k < 4; ++k) {
            sendKey(keys[k], k >= 2);
            if (k < 3) Sleep(5);
        }
        ++presses;
    }
    say("alt-tab-every presses=" + std::to_string(presses) +
        " period-ms=" + std::to_string(period) + " late=" + std::to_string(late) +
        " ms=" + std::to_string(static_cast<long>(nowMs() - start)));
    return true;
}

// Alt+Tab rolled, as a fast hand makes it: Alt let go before Tab. "fast"
// sends the four events in one go, so the Alt key-up follows the Tab at once.
bool cmdRolledAltTab(const Args& args) {
    const bool fast = args.size() > 1 && args[1] == L"fast";
    const WORD keys[4] = {VK_MENU, VK_TAB, VK_MENU, VK_TAB};
    INPUT inputs[4];
    for (int k = 0; k < 4; ++k) inputs[k] = keyInput(keys[k], k >= 2);
    if (fast) {
        SendInput(4, inputs, sizeof(INPUT));
    } else {
        for (INPUT& input : inputs) {
            SendInput(1, &input, sizeof input);
            Sleep(15);
        }
    }
    say(fast ? "sent rolled-alt-tab fast" : "sent rolled-alt-tab");
    return true;
}

// Alt held and Tab held for DURATION ms with the keyboard's repeat: a Tab
// key-down after 500 ms, then one every 33 ms, and no key-up between.
bool cmdHoldAltTab(const Args& args) {
    if (!needArgs(args, 2, "hold-alt-tab DURATION")) return false;
    const int duration = intArg(args[1]);
    keyStroke(VK_MENU, false);
    const double start = nowMs();
    sendKey(VK_TAB, false);
    int repeats = 0;
    for (double at = start + 500; at - start <= duration; at += 33) {
        const double now = nowMs();
        if (now < at) Sleep(static_cast<DWORD>(at - now));
        sendKey(VK_TAB, false);
        ++repeats;
    }
    keyStroke(VK_TAB, true);
    keyStroke(VK_MENU, true);
    say("sent hold-alt-tab repeats=" + std::to_string(repeats));
    return true;
}

// Whether the thread of the window is in menu mode.
bool cmdMenuMode(const Args& args) {
    std::vector<Condition> conditions;
    if (!parseWindowConditions(args, 1, conditions)) return false;
    HWND window = findWindow(conditions);
    if (window == nullptr) return fail("no such window");
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info))
        return fail("GetGUIThreadInfo failed");
    say(std::string("menu-mode ") + ((info.flags & GUI_INMENUMODE) != 0 ? "1" : "0"));
    return true;
}

bool cmdSleep(const Args& args) {
    if (!needArgs(args, 2, "sleep MS")) return false;
    Sleep(static_cast<DWORD>(intArg(args[1])));
    return true;
}

bool runCommand(const Args& args) {
    const std::wstring& name = args[0];
    if (name == L"foreground") return cmdForeground(args);
    if (name == L"windows") return cmdWindows(args);
    if (name == L"list-switchable") return cmdListSwitchable(args);
    if (name == L"find") return cmdFind(args);
    if (name == L"wait-window") return cmdWaitWindow(args, false);
    if (name == L"wait-gone") return cmdWaitWindow(args, true);
    if (name == L"wait-foreground") return cmdWaitForeground(args, true);
    if (name == L"wait-foreground-not") return cmdWaitForeground(args, false);
    if (name == L"watch-foreground") return cmdWatchForeground(args);
    if (name == L"wait-steady") return cmdWaitSteady(args);
    if (name == L"wait-painted") return cmdWaitPainted(args);
    if (name == L"activate") return cmdActivate(args);
    if (name == L"close") return cmdClose(args);
    if (name == L"text") return cmdText(args);
    if (name == L"dialogs") return cmdDialogs(args);
    if (name == L"wait-dialog") return cmdWaitDialog(args);
    if (name == L"measure-dialog") return cmdMeasureDialog(args);
    if (name == L"press") return cmdPress(args);
    if (name == L"tap") return cmdTap(args);
    if (name == L"type") return cmdType(args, 0);
    if (name == L"alt-type") return cmdType(args, VK_MENU);
    if (name == L"ctrl-type") return cmdType(args, VK_CONTROL);
    if (name == L"minimise") return cmdMinimise(args);
    if (name == L"alt-tab") return cmdAltTab(false);
    if (name == L"alt-tab-tab") return cmdAltTab(true);
    if (name == L"alt-tab-every") return cmdAltTabEvery(args);
    if (name == L"tray-icon") return cmdTrayIcon(args);
    if (name == L"announce-taskbar") return cmdAnnounceTaskbar(args);
    if (name == L"resume") return cmdResume(args);
    if (name == L"session-unlock") return cmdSessionUnlock(args);
    if (name == L"rolled-alt-tab") return cmdRolledAltTab(args);
    if (name == L"hold-alt-tab") return cmdHoldAltTab(args);
    if (name == L"menu-mode") return cmdMenuMode(args);
    if (name == L"sleep") return cmdSleep(args);
    return fail("unknown command: " + toUtf8(name));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Lines end in "\n" alone, as the shell that reads them expects.
    _setmode(_fileno(stdout), _O_BINARY);
    std::vector<Args> commands(1);
    for (int i = 1; i < argc; ++i) {
        if (std::wstring(argv[i]) == L"+")
            commands.emplace_back();
        else
            commands.back().push_back(argv[i]);
    }
    for (const Args& command : commands) {
        if (command.empty()) continue;
        if (!runCommand(command)) return 1;
    }
    return 0;
}
