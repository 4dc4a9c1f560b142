// The contract world over the simulated desktop: another program is a
// simulated process, the user's answers come from the desktop's responders.
#include "contract/world.h"

#include "platform/host/simulated_desktop.h"

#include <chrono>
#include <thread>

namespace world {
namespace {

const wchar_t kFixturePath[] = L"C:\\Contract\\velmora_fixture.exe";

}  // namespace

Side side() {
    return Side::Simulated;
}

const char* sideName() {
    return "simulated desktop";
}

// A desktop as Windows has it: the shell's window of explorer.exe, and the
// system's rules for who may move the foreground.
void reset() {
    sim::reset();
    sim::setForegroundPolicy(sim::ForegroundPolicy::WindowsRules);
    sim::WindowSpec shell;
    shell.title = L"Program Manager";
    shell.className = L"Progman";
    shell.imagePath = L"C:\\Windows\\explorer.exe";
    sim::setShellWindow(sim::addWindow(shell));
}

Program openProgram(const std::vector<WindowSpec>& windows) {
    Program program;
    program.processId = sim::addProcess(kFixturePath);
    for (const WindowSpec& wanted : windows) {
        if (wanted.className.size() > sim::kLongestClassName) {  // its class would not register
            program.windows.push_back(nullptr);
            continue;
        }
        sim::WindowSpec desc;
        desc.title = wanted.title;
        desc.className = wanted.className;
        desc.style = wanted.style;
        desc.exStyle = wanted.exStyle;
        desc.processId = program.processId;
        if (wanted.owner >= 0) desc.owner = program.windows[static_cast<size_t>(wanted.owner)];
        if (wanted.parent >= 0) desc.parent = program.windows[static_cast<size_t>(wanted.parent)];
        program.windows.push_back(sim::addWindow(desc));
    }
    return program;
}

void endProgram(const Program& program) {
    sim::endProcess(program.processId);
}

std::wstring programFileName() {
    return L"velmora_fixture.exe";
}

Startable startableProgram(const std::wstring& windowTitle) {
    sim::addProgramFile(kFixturePath, programFileName(), windowTitle, L"ContractWindow");
    return {kFixturePath, L"", windowTitle};
}

void setUserString(const std::wstring& name, DWORD type, const std::wstring& data) {
    sim::setRegistryString(HKEY_CURRENT_USER, kContractKey, name, type, data);
}

void makeNamedEvent(const std::wstring& name, bool set) {
    sim::setNamedEvent(name, set);
}

void cloakOwnWindow(HWND window, bool cloaked) {
    if (cloaked) {
        sim::cloakWindow(window, sim::Cloaker::Program);
    } else {
        sim::uncloakWindow(window, sim::Cloaker::Program);
    }
}

// Only the program in front can lock the foreground; the desktop keeps the
// lock for the program then in front.
bool lockForeground(const Program& program, bool lock) {
    DWORD front = 0;
    GetWindowThreadProcessId(GetForegroundWindow(), &front);
    if (front != program.processId) return false;
    if (lock) {
        sim::lockForegroundByFrontProgram();
    } else {
        sim::unlockForeground();
    }
    return true;
}

// The simulated desktop tells no program's key from the user's.
bool programTapsKey(const Program&) {
    constexpr DWORD harmlessKey = 0x87;  // F24
    sim::tapKey(harmlessKey);
    return true;
}

// The simulated thread answers only when told to, whatever `ms` says.
void stopAnswering(HWND window, DWORD) {
    sim::stopAnswering(window);
}

void waitUntilAnswering(HWND window) {
    sim::answerAgain(window);
}

bool waitedForThread(const std::function<void()>& call) {
    const size_t before = sim::hungWaits().size();
    call();
    return sim::hungWaits().size() != before;
}

void letTimePass(DWORD ms) {
    sim::advance(static_cast<int64_t>(ms) * 1'000'000);
}

// The program's own folder on the simulated desktop is where its exe is.
std::wstring dllBesideUs() {
    const std::wstring name = L"velmora_beside.dll";
    sim::addFile(L"C:\\Program Files\\Velmora\\" + name);
    return name;
}

DWORD ownProcessId() {
    return sim::ownProcessId();
}

unsigned ansiCodePage() {
    return sim::ansiCodePage();
}

// The desktop answers at once, but threads of a case (a hook's) run on
// their own time: polled in real time, the virtual clock left alone; the
// other programs take the shows posted to them meanwhile.
bool waitUntil(const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (sim::letProgramsAnswer(); !condition(); sim::letProgramsAnswer()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

HWND openBox(const Program&, HWND owner, const std::wstring& title, bool modal) {
    return modal ? sim::openModalDialog(owner, title, L"ContractBox")
                 : sim::openModelessBox(owner, title, L"ContractBox");
}

void closeBox(const Program&, HWND box) {
    sim::closeDialog(box);
}

void programShows(const Program&, HWND window, bool shown) {
    sim::setVisible(window, shown);
}

// A key event of ours, as the real side's keybd_event: it reaches the focus
// of the foreground thread, if anyone.
HWND typedKeyReached(const Program& program) {
    constexpr BYTE typedKey = 0x87;  // F24
    keybd_event(typedKey, 0, 0, 0);
    keybd_event(typedKey, 0, KEYEVENTF_KEYUP, 0);
    const std::vector<sim::KeyDelivery> keys = sim::deliveredKeys();
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        if (key->virtualKey != typedKey || !key->down) continue;
        DWORD processId = 0;
        if (key->window) GetWindowThreadProcessId(key->window, &processId);
        return processId == program.processId ? key->window : nullptr;
    }
    return nullptr;
}

void answerNextBox(const std::wstring& caption, std::function<int(HWND box)> look) {
    sim::answerMessageBoxes([caption, look](const sim::MessageBoxRecord& record) {
        HWND box = FindWindowW(L"#32770", record.caption.c_str());
        return record.caption == caption && box ? look(box) : IDCANCEL;
    });
}

void boxAnswered() {
    sim::answerMessageBoxes(nullptr);
}

}  // namespace world
