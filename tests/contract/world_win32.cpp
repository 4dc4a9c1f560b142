// The contract world over the real system: another program is the e2e
// fixture (velmora_fixture.exe beside this program) started with the windows
// to open; the user answering a box is a watcher thread of ours.
#include "contract/world.h"

#include "e2e/fixture/contract_windows.h"

#include <windows.h>
#include <dwmapi.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <thread>

namespace world {
namespace {

std::map<DWORD, HANDLE> runningPrograms;  // process id -> handle, for ending them
std::thread boxWatcher;

std::wstring besideUs(const std::wstring& fileName) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring own = path;
    return own.substr(0, own.find_last_of(L"\\/") + 1) + fileName;
}

// Text for the fixture's command line: hexadecimal units, a run of one unit
// as UNIT*COUNT, joined by '_'; "-" for none. Any unit survives it, NUL too.
std::wstring encodeText(const std::wstring& text) {
    if (text.empty()) return L"-";
    std::wstring out;
    for (size_t i = 0; i < text.size();) {
        size_t run = 1;
        while (i + run < text.size() && text[i + run] == text[i]) ++run;
        wchar_t token[32];
        if (run > 2) {
            swprintf(token, 32, L"%04x*%u", static_cast<unsigned>(text[i]),
                     static_cast<unsigned>(run));
        } else {
            run = 1;
            swprintf(token, 32, L"%04x", static_cast<unsigned>(text[i]));
        }
        if (!out.empty()) out += L'_';
        out += token;
        i += run;
    }
    return out;
}

std::wstring encodeSpec(const WindowSpec& desc) {
    wchar_t numbers[64];
    swprintf(numbers, 64, L"%lx,%lx,%d,%d,", static_cast<unsigned long>(desc.style),
             static_cast<unsigned long>(desc.exStyle), desc.owner, desc.parent);
    return numbers + encodeText(desc.className) + L"," + encodeText(desc.title);
}

std::wstring fixtureArguments(const char* mode, const std::vector<WindowSpec>& windows) {
    std::wstring arguments = mode[0] == 'q' ? L"contract-quiet" : L"contract";
    for (const WindowSpec& desc : windows) arguments += L" " + encodeSpec(desc);
    return arguments;
}

// One line from the pipe (the fixture's "ready" line), or empty when it ended.
std::string readLine(HANDLE pipe) {
    std::string line;
    char c = 0;
    DWORD got = 0;
    while (ReadFile(pipe, &c, 1, &got, nullptr) && got == 1 && c != '\n') line += c;
    return line;
}

std::vector<HWND> handlesFrom(const std::string& line) {
    std::vector<HWND> windows;
    const char* at = line.c_str();
    if (line.rfind("ready", 0) != 0) return windows;
    at += 5;
    while (*at) {
        char* end = nullptr;
        unsigned long long value = std::strtoull(at, &end, 16);
        if (end == at) break;
        windows.push_back(reinterpret_cast<HWND>(static_cast<UINT_PTR>(value)));
        at = end;
    }
    return windows;
}

bool runningOnWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

void endProcess(HANDLE process) {
    TerminateProcess(process, 1);
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
}

}  // namespace

Side side() {
    static const Side detected = runningOnWine() ? Side::Wine : Side::Windows;
    return detected;
}

const char* sideName() {
    return side() == Side::Wine ? "Wine" : "Windows";
}

void reset() {
    boxAnswered();
    for (const auto& [processId, process] : runningPrograms) endProcess(process);
    runningPrograms.clear();
}

Program openProgram(const std::vector<WindowSpec>& windows) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    Program program;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return program;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::wstring path = besideUs(programFileName());
    std::wstring commandLine = L"\"" + path + L"\" " + fixtureArguments("loud", windows);
    PROCESS_INFORMATION process{};
    BOOL started = CreateProcessW(path.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                  nullptr, &startup, &process);
    CloseHandle(writeEnd);
    if (started) {
        CloseHandle(process.hThread);
        runningPrograms[process.dwProcessId] = process.hProcess;
        program.processId = process.dwProcessId;
        program.windows = handlesFrom(readLine(readEnd));
    } else {
        std::fprintf(stderr, "could not start %ls\n", path.c_str());
    }
    CloseHandle(readEnd);
    program.windows.resize(windows.size(), nullptr);
    return program;
}

void endProgram(const Program& program) {
    auto tracked = runningPrograms.find(program.processId);
    if (tracked != runningPrograms.end()) {
        endProcess(tracked->second);
        runningPrograms.erase(tracked);
    } else if (HANDLE process =
                   OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, program.processId)) {
        endProcess(process);
    }
    for (HWND window : program.windows) {
        waitUntil([&] { return !IsWindow(window); });
    }
}

std::wstring programFileName() {
    return L"velmora_fixture.exe";
}

Startable startableProgram(const std::wstring& windowTitle) {
    WindowSpec desc;
    desc.title = windowTitle;
    return {besideUs(programFileName()), fixtureArguments("quiet", {desc}), windowTitle};
}

void setUserString(const std::wstring& name, DWORD type, const std::wstring& data) {
    RegSetKeyValueW(HKEY_CURRENT_USER, kContractKey, name.c_str(), type, data.c_str(),
                    static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
}

// The handles stay open, so that the events live on.
void makeNamedEvent(const std::wstring& name, bool set) {
    HANDLE event = CreateEventW(nullptr, TRUE, set, name.c_str());
    if (event != nullptr && set) SetEvent(event);
    if (event != nullptr && !set) ResetEvent(event);
}

void cloakOwnWindow(HWND window, bool cloaked) {
    BOOL value = cloaked ? TRUE : FALSE;
    DwmSetWindowAttribute(window, DWMWA_CLOAK, &value, sizeof value);
}

// The fixture does what the posted message asks on the thread of the window
// and sets the done event; the yes event before it when its call said yes.
bool askFixture(HWND window, UINT message, WPARAM wParam, LPARAM lParam = 0) {
    static HANDLE done = CreateEventW(nullptr, FALSE, FALSE, kFixtureDoneEvent);
    static HANDLE yes = CreateEventW(nullptr, TRUE, FALSE, kFixtureAnsweredYesEvent);
    ResetEvent(done);
    ResetEvent(yes);
    if (!PostMessageW(window, message, wParam, lParam)) return false;
    if (WaitForSingleObject(done, 20000) != WAIT_OBJECT_0) return false;
    return WaitForSingleObject(yes, 0) == WAIT_OBJECT_0;
}

bool lockForeground(const Program& program, bool lock) {
    if (program.windows.empty()) return false;
    return askFixture(program.windows[0], kFixtureLockForeground, lock ? LSFW_LOCK : LSFW_UNLOCK);
}

bool programTapsKey(const Program& program) {
    if (program.windows.empty()) return false;
    return askFixture(program.windows[0], kFixtureTapKey, 0);
}

// The title goes as a global atom, which the fixture reads back; the box is
// found by its class and title once the fixture has opened it.
HWND openBox(const Program& program, HWND owner, const std::wstring& title, bool modal) {
    if (program.windows.empty()) return nullptr;
    const ATOM atom = GlobalAddAtomW(title.c_str());
    const bool opened =
        askFixture(program.windows[0], modal ? kFixtureOpenModalBox : kFixtureOpenModelessBox,
                   reinterpret_cast<WPARAM>(owner), atom);
    GlobalDeleteAtom(atom);
    return opened ? FindWindowW(L"ContractBox", title.c_str()) : nullptr;
}

void closeBox(const Program& program, HWND box) {
    if (!program.windows.empty())
        askFixture(program.windows[0], kFixtureCloseBox, reinterpret_cast<WPARAM>(box));
}

void programShows(const Program& program, HWND window, bool shown) {
    if (!program.windows.empty())
        askFixture(program.windows[0], kFixtureShowWindow, reinterpret_cast<WPARAM>(window),
                   shown ? SW_SHOW : SW_HIDE);
}

// The key goes through the system's input queue to the focus of the
// foreground thread; the fixture tells which of its windows took it.
HWND typedKeyReached(const Program& program) {
    if (program.windows.empty()) return nullptr;
    HWND asked = program.windows[0];
    askFixture(asked, kFixtureKeyReached, 0, 2);  // forget the key typed before
    constexpr BYTE typedKey = 0x87;               // F24
    keybd_event(typedKey, 0, 0, 0);
    keybd_event(typedKey, 0, KEYEVENTF_KEYUP, 0);
    if (askFixture(asked, kFixtureKeyReached, 0, 1)) return nullptr;
    for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        if (processId != program.processId) continue;
        if (askFixture(asked, kFixtureKeyReached, reinterpret_cast<WPARAM>(window), 0))
            return window;
    }
    return nullptr;
}

// The fixture sleeps on this posted message for wParam milliseconds; it sets
// the event once it has taken the message.
void stopAnswering(HWND window, DWORD ms) {
    static HANDLE stopped = CreateEventW(nullptr, FALSE, FALSE, kFixtureStoppedAnsweringEvent);
    ResetEvent(stopped);
    PostMessageW(window, kFixtureStopAnswering, ms, 0);
    WaitForSingleObject(stopped, 20000);
}

void waitUntilAnswering(HWND window) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &result);
}

// A call that returns only when the thread answers again takes most of the
// hang; one that does not, a few milliseconds (a loaded machine: well under
// a second).
bool waitedForThread(const std::function<void()>& call) {
    const ULONGLONG started = GetTickCount64();
    call();
    return GetTickCount64() - started >= 1000;
}

void letTimePass(DWORD ms) {
    Sleep(ms);
}

std::wstring dllBesideUs() {
    const std::wstring name = L"velmora_beside.dll";
    return GetFileAttributesW(besideUs(name).c_str()) != INVALID_FILE_ATTRIBUTES ? name
                                                                                 : std::wstring();
}

DWORD ownProcessId() {
    return GetCurrentProcessId();
}

unsigned ansiCodePage() {
    return GetACP();
}

bool waitUntil(const std::function<bool()>& condition) {
    for (ULONGLONG deadline = GetTickCount64() + 5000;;) {
        if (condition()) return true;
        if (GetTickCount64() >= deadline) return false;
        Sleep(10);
    }
}

// The watcher finds the box by its class and caption once it is on screen,
// lets `look` read it and clicks the button it names.
void answerNextBox(const std::wstring& caption, std::function<int(HWND box)> look) {
    boxAnswered();
    boxWatcher = std::thread([caption, look] {
        HWND box = nullptr;
        waitUntil([&] {
            box = FindWindowW(L"#32770", caption.c_str());
            return box != nullptr && IsWindowVisible(box);
        });
        if (!box) return;
        int answer = look(box);
        PostMessageW(box, WM_COMMAND, static_cast<WPARAM>(answer), 0);
    });
}

void boxAnswered() {
    if (boxWatcher.joinable()) boxWatcher.join();
}

}  // namespace world
