#include "windows/activation.h"

#include <ostream>
#include <string>
#include <vector>

#include "support/desktop_test.h"

namespace {

// Whose window is in front when the activation starts; the last: another
// program's, which has locked the foreground (LockSetForegroundWindow).
enum class Front { OtherProgram, Nobody, OurOwnThread, OtherProgramLocked };

struct LadderCase {
    const char* name;
    sim::ForegroundPolicy policy;
    Front front;
    int result;
    int requests;   // SetForegroundWindow calls made
    int keyTaps;    // 0: none, 1: Ctrl, 2: Ctrl then Shift
    bool attached;  // the input was attached for the last request
    bool flashed;
};

using Policy = sim::ForegroundPolicy;
const LadderCase kLadderCases[] = {
    {"GrantedAtOnce_OneRequest_NoKeys", Policy::Grant, Front::OtherProgram, 1, 1, 0, false, false},
    {"GrantedAfterKeyTap_CtrlTapThenSecondRequest", Policy::GrantAfterKeyTap, Front::OtherProgram,
     1, 2, 1, false, false},
    {"GrantedWhileAttached_FourthRequestWins", Policy::GrantWhileAttached, Front::OtherProgram, 1,
     4, 2, true, false},
    {"GrantedWhileAttached_NobodyInFront_Flashes", Policy::GrantWhileAttached, Front::Nobody, 0, 3,
     2, false, true},
    {"GrantedWhileAttached_OurOwnWindowInFront_Flashes", Policy::GrantWhileAttached,
     Front::OurOwnThread, 0, 3, 2, false, true},
    {"Refused_OtherProgramInFront_AttachesThenFlashes", Policy::Refuse, Front::OtherProgram, 0, 4,
     2, true, true},
    {"Refused_NobodyInFront_Flashes", Policy::Refuse, Front::Nobody, 0, 3, 2, false, true},
    {"Refused_OurOwnWindowInFront_Flashes", Policy::Refuse, Front::OurOwnThread, 0, 3, 2, false,
     true},
    {"WindowsRules_OtherProgramInFront_CtrlTapThenSecondRequest", Policy::WindowsRules,
     Front::OtherProgram, 1, 2, 1, false, false},
    {"WindowsRules_NobodyInFront_GrantedAtOnce", Policy::WindowsRules, Front::Nobody, 1, 1, 0,
     false, false},
    {"WindowsRules_OurOwnWindowInFront_GrantedAtOnce", Policy::WindowsRules, Front::OurOwnThread, 1,
     1, 0, false, false},
    {"WindowsRules_FrontProgramLockedTheForeground_AttachesThenFlashes", Policy::WindowsRules,
     Front::OtherProgramLocked, 0, 4, 2, true, true},
};

// Sets the scene; gives the thread of the window in front (0 when nobody is).
DWORD putInFront(Front front) {
    HWND window = nullptr;
    if (front == Front::OtherProgram || front == Front::OtherProgramLocked)
        window = sim::addAppWindow(L"Front", L"C:\\Apps\\front.exe");
    if (front == Front::OurOwnThread) window = openOwnTestWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    if (window == nullptr) {
        sim::clearForeground();
        return 0;
    }
    sim::clickWindow(window);
    if (front == Front::OtherProgramLocked) sim::lockForegroundByFrontProgram();
    return GetWindowThreadProcessId(window, nullptr);
}

std::vector<std::pair<int, DWORD>> keyEvents() {
    std::vector<std::pair<int, DWORD>> events;
    for (const sim::SyntheticKey& key : sim::syntheticKeys()) {
        events.emplace_back(key.virtualKey, key.flags);
    }
    return events;
}

std::vector<std::pair<int, DWORD>> expectedKeyEvents(int taps) {
    const std::vector<std::pair<int, DWORD>> all = {
        {VK_CONTROL, 0}, {VK_CONTROL, KEYEVENTF_KEYUP}, {VK_SHIFT, 0}, {VK_SHIFT, KEYEVENTF_KEYUP}};
    return std::vector<std::pair<int, DWORD>>(all.begin(), all.begin() + 2 * taps);
}

// Failures name the case rather than dump its bytes.
void PrintTo(const LadderCase& c, std::ostream* os) {
    *os << c.name;
}

class ActivationLadder : public DesktopTest, public ::testing::WithParamInterface<LadderCase> {};

TEST_P(ActivationLadder, BringsTheWindowForward_OrFlashesIt) {
    const LadderCase& c = GetParam();
    HWND target = sim::addAppWindow(L"Target", L"C:\\Apps\\target.exe");
    const DWORD frontThread = putInFront(c.front);
    HWND frontBefore = GetForegroundWindow();
    sim::setForegroundPolicy(c.policy);

    EXPECT_EQ(activateWindow(target), c.result);

    const std::vector<sim::ForegroundRequest>& requests = sim::foregroundRequests();
    ASSERT_EQ(static_cast<int>(requests.size()), c.requests);
    for (size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE("request " + std::to_string(i + 1));
        EXPECT_EQ(requests[i].window, target);
        EXPECT_EQ(requests[i].granted, c.result == 1 && i + 1 == requests.size());
    }
    EXPECT_EQ(keyEvents(), expectedKeyEvents(c.keyTaps));
    EXPECT_EQ(GetForegroundWindow(), c.result == 1 ? target : frontBefore);

    const std::vector<sim::AttachCall>& attachCalls = sim::attachCalls();
    if (c.attached) {
        ASSERT_EQ(attachCalls.size(), 2u);
        EXPECT_EQ(attachCalls[0].from, GetCurrentThreadId());
        EXPECT_EQ(attachCalls[0].to, frontThread);
        EXPECT_EQ(attachCalls[0].attach, TRUE);
        EXPECT_EQ(attachCalls[1].from, GetCurrentThreadId());
        EXPECT_EQ(attachCalls[1].to, frontThread);
        EXPECT_EQ(attachCalls[1].attach, FALSE);
    } else {
        EXPECT_TRUE(attachCalls.empty());
    }
    EXPECT_FALSE(sim::inputAttached());

    EXPECT_EQ(sim::flashedWindows(), c.flashed ? std::vector<HWND>{target} : std::vector<HWND>{});
    EXPECT_TRUE(sim::showCalls().empty());
}

INSTANTIATE_TEST_SUITE_P(Policies, ActivationLadder, ::testing::ValuesIn(kLadderCases),
                         [](const ::testing::TestParamInfo<LadderCase>& info) {
                             return std::string(info.param.name);
                         });

using ActivationTest = DesktopTest;

TEST_F(ActivationTest, HandleThatIsNotAWindow_GivesZero_AndTouchesNothing) {
    HWND closed = sim::addAppWindow(L"Closed", L"C:\\Apps\\closed.exe");
    sim::destroyWindow(closed);
    sim::setForegroundPolicy(sim::ForegroundPolicy::Refuse);

    for (HWND handle : {closed, static_cast<HWND>(nullptr)}) {
        EXPECT_EQ(activateWindow(handle), 0);
    }
    EXPECT_TRUE(sim::foregroundRequests().empty());
    EXPECT_TRUE(sim::syntheticKeys().empty());
    EXPECT_TRUE(sim::attachCalls().empty());
    EXPECT_TRUE(sim::flashedWindows().empty());
    EXPECT_TRUE(sim::showCalls().empty());
}

// A minimised window is restored before the first request, whether the
// requests are then granted or not.
TEST_F(ActivationTest, MinimisedWindow_IsRestoredBeforeTheFirstRequest) {
    for (Policy policy : {Policy::Grant, Policy::Refuse}) {
        SCOPED_TRACE(policy == Policy::Grant ? "granted" : "refused");
        sim::reset();
        sim::WindowSpec desc{L"Minimised"};
        desc.minimised = true;
        HWND target = sim::addWindow(desc);
        sim::setForegroundPolicy(policy);

        activateWindow(target);

        ASSERT_EQ(sim::showCalls().size(), 1u);
        EXPECT_EQ(sim::showCalls()[0].window, target);
        EXPECT_EQ(sim::showCalls()[0].command, SW_RESTORE);
        sim::letProgramsAnswer();  // the window's thread takes the posted restore
        EXPECT_FALSE(IsIconic(target));
        EXPECT_EQ(sim::flashedWindows().size(), policy == Policy::Refuse ? 1u : 0u);
    }
}

}  // namespace
