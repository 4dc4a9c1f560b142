// Contract cases about the texts of windows: where reads cut at the buffer,
// the narrow reads of characters outside ASCII, class names, and the hostile
// ends of what another program can put in a title.
#include "contract/contract.h"

#include <algorithm>

namespace {

constexpr wchar_t kCanary = 0xCCCC;

// A read into a buffer of `capacity` units with guard units after it.
struct WideRead {
    int copied = 0;
    std::wstring text;
    bool beyondUntouched = true;
};

WideRead readTitle(HWND window, int capacity) {
    std::vector<wchar_t> buffer(static_cast<size_t>(capacity) + 8, kCanary);
    WideRead read;
    read.copied = GetWindowTextW(window, buffer.data(), capacity);
    size_t end = std::find(buffer.begin(), buffer.begin() + capacity, L'\0') - buffer.begin();
    read.text.assign(buffer.data(), end);
    read.beyondUntouched = std::all_of(buffer.begin() + capacity, buffer.end(),
                                       [](wchar_t unit) { return unit == kCanary; });
    return read;
}

std::string cutsAtTheBuffer() {
    world::Program program = world::openProgram({world::WindowSpec{L"Contract title"}});
    HWND window = program.windows[0];
    std::string out;
    note(out, "length", GetWindowTextLengthW(window));
    for (int capacity : {256, 15, 5, 1}) {
        WideRead read = readTitle(window, capacity);
        std::string key = "w" + std::to_string(capacity);
        note(out, key, read.copied);
        note(out, key + ".text", shown(read.text));
        if (!read.beyondUntouched) note(out, key + ".beyond", "written");
    }
    char narrow[16];
    std::fill(std::begin(narrow), std::end(narrow), 'x');
    note(out, "a5", GetWindowTextA(window, narrow, 5));
    note(out, "a5.bytes", bytesShown(narrow, 6));
    return out;
}

// A title read whole (a buffer one unit longer than the length), cut to 256
// units and read narrow into 256 bytes: what the catalogue and the switcher do.
std::string hostileTitle(const std::wstring& title) {
    world::Program program = world::openProgram({world::WindowSpec{title}});
    HWND window = program.windows[0];
    std::string out;
    int length = GetWindowTextLengthW(window);
    note(out, "length", length);
    WideRead whole = readTitle(window, length + 1);
    note(out, "whole", whole.copied);
    std::wstring expected = title.substr(0, title.find(L'\0'));
    note(out, "whole.same", whole.text == expected ? 1 : 0);
    WideRead cut = readTitle(window, 256);
    note(out, "cut", cut.copied);
    note(out, "cut.same", cut.text == expected.substr(0, 255) ? 1 : 0);
    note(out, "beyond", whole.beyondUntouched && cut.beyondUntouched ? "untouched" : "written");
    std::vector<char> narrow(256 + 8, 'x');
    int bytes = GetWindowTextA(window, narrow.data(), 256);
    note(out, "narrow", bytes);
    note(out, "narrow.beyond",
         std::all_of(narrow.begin() + 256, narrow.end(), [](char byte) { return byte == 'x'; })
             ? "untouched"
             : "written");
    if (title.size() < 16) note(out, "narrow.bytes", bytesShown(narrow.data(), bytes + 1));
    return out;
}

std::string emptyTitle() {
    return hostileTitle(L"");
}
std::string title255() {
    return hostileTitle(repeated(L'a', 255));
}
std::string title256() {
    return hostileTitle(repeated(L'b', 256));
}
std::string title10000() {
    return hostileTitle(repeated(L'c', 10000));
}
std::string titleWithNul() {
    return hostileTitle(std::wstring(L"ab\0cd", 5));
}
std::string titleWithLoneSurrogates() {
    return hostileTitle(std::wstring(L"x\xD800y\xDC00z"));
}

// The ANSI code page decides the narrow bytes; 1252 is Western Windows'.
std::string narrowOutsideAscii() {
    if (world::ansiCodePage() != 1252)
        return kNotApplicable + std::string("ANSI code page ") +
               std::to_string(world::ansiCodePage());
    std::wstring title = L"Caf\u00e9 \u2014 \u20ac \u4e2d";
    world::Program program = world::openProgram({world::WindowSpec{title}});
    HWND window = program.windows[0];
    std::string out;
    char narrow[32] = {};
    int bytes = GetWindowTextA(window, narrow, 32);
    note(out, "whole", bytes);
    note(out, "bytes", bytesShown(narrow, static_cast<size_t>(bytes)));
    char cut[8];
    std::fill(std::begin(cut), std::end(cut), 'x');
    note(out, "cut5", GetWindowTextA(window, cut, 5));
    note(out, "cut5.bytes", bytesShown(cut, 6));
    return out;
}

// Titles in scripts the ANSI code page cannot show, and a character beyond
// the basic plane: the wide read gives every unit, a buffer may cut a pair
// in two, and the narrow read gives '?' for each unit it cannot map.
std::string titleOutsideTheCodePage() {
    if (world::ansiCodePage() != 1252)
        return kNotApplicable + std::string("ANSI code page ") +
               std::to_string(world::ansiCodePage());
    const std::wstring grinning{wchar_t(0xD83D), wchar_t(0xDE00)};
    const std::wstring title = L"\u0411\u044e\u0434\u0436\u0435\u0442 \u5831\u544a " + grinning;
    world::Program program = world::openProgram({world::WindowSpec{title}});
    HWND window = program.windows[0];
    std::string out;
    const int length = GetWindowTextLengthW(window);
    note(out, "length", length);
    WideRead whole = readTitle(window, length + 1);
    note(out, "whole", whole.copied);
    note(out, "whole.same", whole.text == title ? 1 : 0);
    WideRead cut = readTitle(window, 12);
    note(out, "w12", cut.copied);
    if (!cut.text.empty()) note(out, "w12.last", shown(cut.text.substr(cut.text.size() - 1)));
    char narrow[32] = {};
    int bytes = GetWindowTextA(window, narrow, 32);
    note(out, "narrow", bytes);
    note(out, "narrow.bytes", bytesShown(narrow, static_cast<size_t>(bytes) + 1));
    return out;
}

std::string classReads() {
    world::WindowSpec plain{L"Contract class"};
    plain.className = L"ContractClassName";
    world::WindowSpec longest{L"Contract long class"};
    longest.className = L"L" + repeated(L'k', 254);
    world::Program program = world::openProgram({plain, longest});
    HWND window = program.windows[0];
    std::string out;
    note(out, "whole", shown(classOf(window)));
    wchar_t wide[16];
    std::fill(std::begin(wide), std::end(wide), kCanary);
    note(out, "w7", GetClassNameW(window, wide, 7));
    note(out, "w7.text", shown(wide, 6));
    note(out, "w7.end", wide[6] == 0 && wide[7] == kCanary ? "nul" : "other");
    char narrow[16];
    std::fill(std::begin(narrow), std::end(narrow), 'x');
    note(out, "a7", GetClassNameA(window, narrow, 7));
    note(out, "a7.bytes", bytesShown(narrow, 8));
    HWND longWindow = program.windows[1];
    note(out, "long.opened", longWindow != nullptr);
    std::wstring longName = classOf(longWindow);
    note(out, "long.length", static_cast<long long>(longName.size()));
    note(out, "long.same", longName == longest.className ? 1 : 0);
    std::vector<char> longNarrow(264, 'x');
    note(out, "long.narrow", GetClassNameA(longWindow, longNarrow.data(), 256));
    note(out, "long.narrow.beyond", longNarrow[256] == 'x' ? "untouched" : "written");
    return out;
}

// A class of another program's making may hold letters the ANSI code page
// lacks: read narrow, a letter with a mark becomes the bare letter and a
// fullwidth letter its ASCII one, as the conversion fits characters unless
// told not to (WideCharToMultiByte, WC_NO_BEST_FIT_CHARS); read wide, the
// class is what was registered. What the desktop test must not be fooled by.
std::string classOutsideTheCodePage() {
    if (world::ansiCodePage() != 1252)
        return kNotApplicable + std::string("ANSI code page ") +
               std::to_string(world::ansiCodePage());
    world::WindowSpec acute{L"Contract acute class"};
    acute.className = L"Progma\u0144";
    world::WindowSpec fullwidth{L"Contract fullwidth class"};
    fullwidth.className = L"\uFF37orkerW";
    world::Program program = world::openProgram({acute, fullwidth});
    std::string out;
    const char* keys[] = {"acute", "fullwidth"};
    for (size_t i = 0; i < 2; ++i) {
        HWND window = program.windows[i];
        note(out, std::string(keys[i]) + ".opened", window != nullptr);
        if (!window) continue;
        note(out, std::string(keys[i]) + ".wide", shown(classOf(window)));
        char narrow[32] = {};
        const int bytes = GetClassNameA(window, narrow, 32);
        note(out, std::string(keys[i]) + ".narrow",
             bytesShown(narrow, static_cast<size_t>(bytes > 0 ? bytes : 0)));
    }
    return out;
}

// A class name is an atom, and an atom holds at most 255 characters:
// https://learn.microsoft.com/windows/win32/api/winbase/nf-winbase-globaladdatomw
// ("The string can have a maximum size of 255 bytes"). The 256 of
// https://learn.microsoft.com/windows/win32/api/winuser/ns-winuser-wndclassexw
// ("The maximum length for lpszClassName is 256") counts the terminating NUL.
std::string classAtItsLimit() {
    world::WindowSpec limit{L"Contract limit class"};
    limit.className = L"M" + repeated(L'm', 255);
    world::Program program = world::openProgram({limit});
    HWND window = program.windows[0];
    std::string out;
    note(out, "opened", window != nullptr);
    if (window) note(out, "length", static_cast<long long>(classOf(window).size()));
    return out;
}

}  // namespace

void addTextCases(std::vector<ContractCase>& cases) {
    cases.push_back(
        {"title reads copy at most the buffer less one unit, end it with a NUL and "
         "say how many units they copied",
         cutsAtTheBuffer,
         "length=14 w256=14 w256.text='Contract title' w15=14 w15.text='Contract "
         "title' w5=4 w5.text='Cont' w1=0 w1.text='' a5=4 a5.bytes=43:6f:6e:74:00:78",
         ""});
    cases.push_back({"an empty title reads as empty", emptyTitle,
                     "length=0 whole=0 whole.same=1 cut=0 cut.same=1 beyond=untouched narrow=0 "
                     "narrow.beyond=untouched narrow.bytes=00",
                     ""});
    cases.push_back({"a title of 255 characters fits a buffer of 256", title255,
                     "length=255 whole=255 whole.same=1 cut=255 cut.same=1 beyond=untouched "
                     "narrow=255 narrow.beyond=untouched",
                     ""});
    cases.push_back({"a title of 256 characters is cut to 255 in a buffer of 256", title256,
                     "length=256 whole=256 whole.same=1 cut=255 cut.same=1 beyond=untouched "
                     "narrow=255 narrow.beyond=untouched",
                     ""});
    cases.push_back({"a title of 10,000 characters reads whole and cuts without overrun",
                     title10000,
                     "length=10000 whole=10000 whole.same=1 cut=255 cut.same=1 beyond=untouched "
                     "narrow=255 narrow.beyond=untouched",
                     ""});
    cases.push_back({"a title given with an embedded NUL ends at the NUL", titleWithNul,
                     "length=2 whole=2 whole.same=1 cut=2 cut.same=1 beyond=untouched narrow=2 "
                     "narrow.beyond=untouched narrow.bytes=61:62:00",
                     ""});
    cases.push_back({"unpaired surrogates in a title read back as they are, and as '?' narrow",
                     titleWithLoneSurrogates,
                     "length=5 whole=5 whole.same=1 cut=5 cut.same=1 beyond=untouched narrow=5 "
                     "narrow.beyond=untouched narrow.bytes=78:3f:79:3f:7a:00",
                     ""});
    cases.push_back(
        {"a narrow title read converts to the ANSI code page: Latin-1 and the code "
         "page's own characters keep a byte, others become '?'",
         narrowOutsideAscii,
         "whole=10 bytes=43:61:66:e9:20:97:20:80:20:3f cut5=4 "
         "cut5.bytes=43:61:66:e9:00:78",
         ""});
    cases.push_back(
        {"a title outside the ANSI code page reads whole wide, a buffer may cut its "
         "surrogate pair, and each unit the code page lacks reads narrow as '?'",
         titleOutsideTheCodePage,
         "length=12 whole=12 whole.same=1 w12=11 w12.last='\\ud83d' narrow=12 "
         "narrow.bytes=3f:3f:3f:3f:3f:3f:20:3f:3f:20:3f:3f:00",
         ""});
    cases.push_back(
        {"a class outside the ANSI code page reads whole wide; narrow, its letters fit the bare "
         "ASCII letters",
         classOutsideTheCodePage,
         "acute.opened=1 acute.wide='Progma\\u0144' acute.narrow=50:72:6f:67:6d:61:6e "
         "fullwidth.opened=1 fullwidth.wide='\\uff37orkerW' "
         "fullwidth.narrow=57:6f:72:6b:65:72:57",
         ""});
    cases.push_back({"class reads are cut like titles; a class of 255 characters reads whole",
                     classReads,
                     "whole='ContractClassName' w7=6 w7.text='Contra' w7.end=nul a7=6 "
                     "a7.bytes=43:6f:6e:74:72:61:00:78 long.opened=1 long.length=255 long.same=1 "
                     "long.narrow=255 long.narrow.beyond=untouched",
                     ""});
    cases.push_back({"a class name of 256 characters, one past what an atom holds, makes no window",
                     classAtItsLimit, "opened=0", ""});
}
