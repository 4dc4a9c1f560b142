// The judgement of a case's notes and what the cases share.
#include "contract/contract.h"

#include <cstdio>

// Gathers the cases into one table and gives them the helpers that build their notes. A case's
// function drives windows, appends each answer through note(), and returns one line, which judge()
// compares whole with the expected text. The spelling, order and spacing of the notes are
// therefore part of every expectation. The table is built on the first call and shared by
// reference afterwards, so references and indexes into it stay valid. The window helpers poll
// after a request, because another program's thread acts on it in its own time.
const std::vector<ContractCase>& contractCases() {
    static const std::vector<ContractCase> cases = [] {
        std::vector<ContractCase> all;
        // The order of these calls fixes each case's index, and with it the order of the run and
        // the number in its test name.
        addWindowCases(all);
        addTextCases(all);
        addProcessCases(all);
        addMessageCases(all);
        addInputCases(all);
        addShellCases(all);
        addCloakingCases(all);
        addUnresponsiveCases(all);
        addForegroundCases(all);
        addZOrderCases(all);
        addMenuCases(all);
        addSystemCases(all);
        addPopupCases(all);
        addRestoreCases(all);
        return all;
    }();
    return cases;
}

// The simulated desktop and Windows must give Windows' answer; Wine may give
// its own where it is known to differ.
Verdict judge(const ContractCase& contractCase, const std::string& observed, world::Side side) {
    // rfind with position 0 matches only at the start of the line. This goes first, so such a line
    // is never compared with the expected answers.
    if (observed.rfind(kNotApplicable, 0) == 0) return Verdict::NotApplicable;
    if (observed == contractCase.windows) return Verdict::Agree;
    // Without the empty() check, a case that noted nothing would match an empty `wine` and pass as
    // a known difference.
    if (side == world::Side::Wine && !contractCase.wine.empty() && observed == contractCase.wine)
        return Verdict::WineDiffers;
    return Verdict::Disagree;
}

const char* verdictText(Verdict verdict) {
    switch (verdict) {
        case Verdict::Agree:
            return "agree";
        case Verdict::WineDiffers:
            return "Wine differs (known)";
        case Verdict::NotApplicable:
            return "not applicable";
        case Verdict::Disagree:
            return "DISAGREE";
    }
    return "?";
}

void note(std::string& out, const std::string& key, long long value) {
    note(out, key, std::to_string(value));
}

void note(std::string& out, const std::string& key, const std::string& value) {
    // The blank goes before every note but the first, so no trailing blank spoils the exact
    // comparison: "A.forward=1", then "A.forward=1 order=ABC".
    if (!out.empty()) out += ' ';
    out += key + '=' + value;
}

std::string shown(const wchar_t* text, size_t units) {
    std::string out = "'";
    for (size_t i = 0; i < units; ++i) {
        // Keeps 16 bits where wchar_t is wider, so an escape has exactly four digits.
        unsigned unit = static_cast<unsigned>(text[i]) & 0xFFFF;
        if (unit >= 0x20 && unit < 0x7F && unit != '\\' && unit != '\'') {
            out += static_cast<char>(unit);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unit);
            out += escaped;
        }
    }
    return out + "'";
}

std::string shown(const std::wstring& text) {
    return shown(text.data(), text.size());
}

std::string bytesShown(const char* bytes, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        char byte[4];
        // Without the cast a signed char 0xE9 would widen to ffffffe9 and be cut to "fff"; with
        // it, 41 and E9 give "41:e9".
        std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned char>(bytes[i]));
        if (!out.empty()) out += ':';
        out += byte;
    }
    return out.empty() ? "-" : out;
}

std::wstring repeated(wchar_t unit, size_t count) {
    return std::wstring(count, unit);
}

namespace {

LRESULT CALLBACK ownWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

const wchar_t* ownClassName() {
    return L"ContractOwnWindow";
}

// Registered again after every reset of the simulated desktop; on a real
// system the second registration fails harmlessly.
HWND openOwnWindow(const std::wstring& title, DWORD style, DWORD exStyle, HWND parent) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = ownWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = ownClassName();
    RegisterClassExW(&windowClass);
    // The style decides what `parent` means: with WS_CHILD it is the parent, without it the owner.
    return CreateWindowExW(exStyle, ownClassName(), title.c_str(), style, 10, 10, 200, 100, parent,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

std::wstring titleOf(HWND window) {
    int length = GetWindowTextLengthW(window);
    // The length leaves out the closing NUL, which GetWindowTextW also writes: "abc" needs 4
    // units. The text is then cut to what was really copied, and is empty on failure.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    int copied = GetWindowTextW(window, &text[0], length + 1);
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return text;
}

std::wstring classOf(HWND window) {
    wchar_t name[300] = {};
    int copied = GetClassNameW(window, name, 300);
    return std::wstring(name, copied > 0 ? static_cast<size_t>(copied) : 0);
}

std::string which(HWND window, const Names& names) {
    // Tested before the names, so a null handle listed there, from a window that failed to open,
    // is never matched.
    if (!window) return "null";
    for (const auto& [handle, name] : names) {
        if (handle == window) return name;
    }
    return "other";
}

void tapHarmlessKey() {
    constexpr BYTE harmlessKey = 0x87;  // F24, which nothing on the desktop answers
    keybd_event(harmlessKey, 0, 0, 0);
    keybd_event(harmlessKey, 0, KEYEVENTF_KEYUP, 0);
}

// Another program's window takes the foreground when its own thread has
// handled the activation, a little after the request.
bool bringForward(HWND window) {
    tapHarmlessKey();
    BOOL granted = SetForegroundWindow(window);
    // A refused request returns at once; a granted one still gives false if the window isn't in
    // front when the wait runs out.
    return granted && world::waitUntil([&] { return GetForegroundWindow() == window; });
}

std::string enumerationOrder(const Names& names) {
    struct Walk {
        const Names* names;
        std::string order;
    } walk{&names, ""};
    // EnumWindows goes through the top-level windows from the top down, so the first letter is the
    // highest window. The callback can't capture, so `walk` travels through the LPARAM.
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            Walk& w = *reinterpret_cast<Walk*>(parameter);
            std::string name = which(window, *w.names);
            if (name != "other") w.order += name;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&walk));
    // Never empty, so callers may take front() of the result.
    return walk.order.empty() ? "-" : walk.order;
}

void settle(const Names& names) {
    // Compares first letters only, so names must differ in theirs. If no named window is in front,
    // the wait runs out and the case goes on with what it sees.
    world::waitUntil(
        [&] { return enumerationOrder(names).front() == which(GetForegroundWindow(), names)[0]; });
}

HWND activeInItsThread(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
    return info.hwndActive;
}

MinimisedOwner minimiseOwnerOfAModalBox(const std::wstring& prefix, std::string& out) {
    MinimisedOwner m;
    m.program = world::openProgram({world::WindowSpec{prefix + L" owner"}});
    // A Program holds only handles and an id, so these windows stay open after `other` goes out of
    // scope.
    world::Program other = world::openProgram({world::WindowSpec{prefix + L" other"}});
    m.owner = m.program.windows[0];
    const HWND x = other.windows[0];
    note(out, "X.forward", bringForward(x));
    note(out, "O.forward", bringForward(m.owner));
    m.box = world::openBox(m.program, m.owner, prefix + L" box", true);
    m.names = {{m.owner, "O"}, {m.box, "B"}, {x, "X"}};
    // The box must hold the front before its owner is minimised, or the case would start from
    // another state.
    world::waitUntil([&] { return GetForegroundWindow() == m.box; });
    note(out, "minimise", ShowWindowAsync(m.owner, SW_MINIMIZE) ? 1 : 0);
    // ShowWindowAsync returns without waiting for the owner's thread, so its work is awaited
    // before the iconic state is noted.
    world::waitUntilAnswering(m.owner);
    world::waitUntil([&] { return IsIconic(m.owner) != FALSE; });
    note(out, "O.iconic", IsIconic(m.owner) ? 1 : 0);
    return m;
}

Names openThreeStacked(const std::wstring& prefix, std::string& out) {
    world::Program program =
        world::openProgram({world::WindowSpec{prefix + L" A"}, world::WindowSpec{prefix + L" B"},
                            world::WindowSpec{prefix + L" C"}});
    HWND a = program.windows[0], b = program.windows[1], c = program.windows[2];
    Names names = {{a, "A"}, {b, "B"}, {c, "C"}};
    // Each window rises above the one before, so C, B, A ends as "ABC".
    bringForward(c);
    bringForward(b);
    note(out, "A.forward", bringForward(a));
    settle(names);
    note(out, "order", enumerationOrder(names));
    return names;
}
