// Keys that another program sends: the on-screen keyboard, remote-control and
// automation tools, which is how people who cannot use a physical keyboard
// press Alt+Tab. They reach the hook marked injected, with that program's
// extra information, and count as the typed keys do; only the keys the hook
// thread sends itself (the mask, a held-back Alt key-up), known by our extra
// information, are never presses. The test thread plays the hook thread's
// part when the test lets it take its messages.
#include "hook/alt_mask.h"
#include "hook/keyboard_hook.h"
#include "hook/switch_signals.h"
#include "support/desktop_test.h"

#include <string>
#include <vector>

namespace {

// Who sends a key: the user at the keyboard, another program, or the hook
// thread (the extra information of its own keys).
enum class Sender { Keyboard, OtherProgram, Us };

struct SentKey {
    Sender sender;
    DWORD key;
    bool down;
};

// What the hook was handed, seen by a hook installed after it (the newest
// hook is called first) that passes every event on.
struct SeenEvent {
    DWORD key;
    DWORD flags;
    ULONG_PTR extraInfo;
};
std::vector<SeenEvent> seenEvents;
HHOOK observer = nullptr;

LRESULT CALLBACK observeEvent(int code, WPARAM message, LPARAM event) {
    const auto& seen = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(event);
    seenEvents.push_back({seen.vkCode, seen.flags, seen.dwExtraInfo});
    return CallNextHookEx(observer, code, message, event);
}

class InjectedKeysTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        sim::setForegroundPolicy(sim::ForegroundPolicy::WindowsRules);
        notepad = sim::addAppWindow(L"Untitled - Notepad", L"C:\\Windows\\System32\\notepad.exe");
        sim::clickWindow(notepad);
        setMaskThread(GetCurrentThreadId());
        hook = SetWindowsHookExW(WH_KEYBOARD_LL, keyboardHookProc, GetModuleHandleW(nullptr), 0);
        ASSERT_NE(hook, nullptr);
        seenEvents.clear();
        observer = SetWindowsHookExW(WH_KEYBOARD_LL, observeEvent, GetModuleHandleW(nullptr), 0);
        ASSERT_NE(observer, nullptr);
    }

    void TearDown() override {
        UnhookWindowsHookEx(observer);
        observer = nullptr;
        UnhookWindowsHookEx(hook);
        setMaskThread(0);
        DesktopTest::TearDown();
    }

    // True when the hook swallowed the key.
    static bool send(const SentKey& sent, ULONG_PTR otherProgramsInfo) {
        switch (sent.sender) {
            case Sender::Keyboard:
                return sim::pressKey(sent.key, sent.down);
            case Sender::OtherProgram:
                return sim::injectKey(sent.key, sent.down, otherProgramsInfo);
            case Sender::Us: {
                const size_t before = sim::deliveredKeys().size();
                keybd_event(static_cast<BYTE>(sent.key), 0, sent.down ? 0 : KEYEVENTF_KEYUP,
                            kMaskSignature);
                return sim::deliveredKeys().size() == before;
            }
        }
        return false;
    }

    // The hook thread takes what the hook procedure posted to it and sends
    // the mask (and any Alt key-up held back for it).
    static void hookThreadsTurn() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) handleHookThreadMessage(message);
    }

    int tabDownsReachingNotepad() const {
        int count = 0;
        for (const sim::KeyDelivery& key : sim::deliveredKeys()) {
            if (key.window == notepad && key.virtualKey == VK_TAB && key.down) ++count;
        }
        return count;
    }

    HWND notepad = nullptr;
    HHOOK hook = nullptr;
};

constexpr bool kDown = true;
constexpr bool kUp = false;
// Extra information that other programs put on their keys: none, a tool's
// own mark, and one that differs from ours by a bit.
constexpr ULONG_PTR kNoInfo = 0;
constexpr ULONG_PTR kToolsMark = 0x0FF1CE;
constexpr ULONG_PTR kNextToOurs = kMaskSignature ^ 1;

struct InjectedCase {
    const char* name;
    std::vector<SentKey> keys;
    ULONG_PTR otherProgramsInfo;
    int32_t pressCount;
    int tabDownsReachingNotepad;
};

void PrintTo(const InjectedCase& c, std::ostream* out) {
    *out << c.name;
}

constexpr Sender kKeyboard = Sender::Keyboard;
constexpr Sender kOther = Sender::OtherProgram;
constexpr Sender kUs = Sender::Us;

// clang-format off
const InjectedCase kInjectedCases[] = {
    {"OnScreenKeyboardAltTab_IsOnePress",
     {{kOther, VK_MENU, kDown}, {kOther, VK_TAB, kDown}, {kOther, VK_TAB, kUp},
      {kOther, VK_MENU, kUp}}, kNoInfo, 1, 0},
    {"OnScreenKeyboardDoubleAltTab_IsTwoPresses",
     {{kOther, VK_MENU, kDown}, {kOther, VK_TAB, kDown}, {kOther, VK_TAB, kUp},
      {kOther, VK_TAB, kDown}, {kOther, VK_TAB, kUp}, {kOther, VK_MENU, kUp}}, kNoInfo, 2, 0},
    {"ToolThatMarksItsKeys_AltTab_IsOnePress",
     {{kOther, VK_LMENU, kDown}, {kOther, VK_TAB, kDown}, {kOther, VK_TAB, kUp},
      {kOther, VK_LMENU, kUp}}, kToolsMark, 1, 0},
    {"ToolThatMarksItsKeys_DoubleAltTab_IsTwoPresses",
     {{kOther, VK_LMENU, kDown}, {kOther, VK_TAB, kDown}, {kOther, VK_TAB, kUp},
      {kOther, VK_TAB, kDown}, {kOther, VK_TAB, kUp}, {kOther, VK_LMENU, kUp}}, kToolsMark, 2, 0},
    {"MarkOneBitFromOurs_IsNotOurs",
     {{kOther, VK_MENU, kDown}, {kOther, VK_TAB, kDown}, {kOther, VK_TAB, kUp},
      {kOther, VK_MENU, kUp}}, kNextToOurs, 1, 0},
    {"AltHeldOnTheKeyboard_TabFromAnotherProgram_IsOnePress",
     {{kKeyboard, VK_LMENU, kDown}, {kOther, VK_TAB, kDown}, {kOther, VK_TAB, kUp},
      {kKeyboard, VK_LMENU, kUp}}, kNoInfo, 1, 0},
    {"AltFromAnotherProgram_TabTyped_IsOnePress",
     {{kOther, VK_MENU, kDown}, {kKeyboard, VK_TAB, kDown}, {kKeyboard, VK_TAB, kUp},
      {kOther, VK_MENU, kUp}}, kNoInfo, 1, 0},
    {"TabOfOursWhileAltIsHeld_PassesOn_Uncounted",
     {{kKeyboard, VK_LMENU, kDown}, {kUs, VK_TAB, kDown}, {kUs, VK_TAB, kUp},
      {kKeyboard, VK_LMENU, kUp}}, kNoInfo, 0, 1},
    {"TabsOfOursAroundAnotherProgramsAltTab_AreNotPresses",
     {{kOther, VK_MENU, kDown}, {kUs, VK_TAB, kDown}, {kUs, VK_TAB, kUp},
      {kOther, VK_TAB, kDown}, {kOther, VK_TAB, kUp}, {kUs, VK_TAB, kDown}, {kUs, VK_TAB, kUp},
      {kOther, VK_MENU, kUp}}, kNoInfo, 1, 2},
};
// clang-format on

class InjectedAltTab : public InjectedKeysTest,
                       public ::testing::WithParamInterface<InjectedCase> {};

TEST_P(InjectedAltTab, CountsAsTheTypedKeysDo_AndKeysOfOursNever) {
    const InjectedCase& c = GetParam();
    for (size_t i = 0; i < c.keys.size(); ++i) {
        const SentKey& sent = c.keys[i];
        SCOPED_TRACE("key " + std::to_string(i + 1));
        const size_t seenBefore = seenEvents.size();
        const bool swallowed = send(sent, c.otherProgramsInfo);
        // The hook was handed the key as its sender sent it.
        ASSERT_EQ(seenEvents.size(), seenBefore + 1) << "the key never reached the hooks";
        const SeenEvent& seen = seenEvents.back();
        EXPECT_EQ((seen.flags & LLKHF_INJECTED) != 0, sent.sender != Sender::Keyboard)
            << "flags " << seen.flags;
        const ULONG_PTR info = sent.sender == Sender::Us             ? kMaskSignature
                               : sent.sender == Sender::OtherProgram ? c.otherProgramsInfo
                                                                     : 0;
        EXPECT_EQ(seen.extraInfo, info);
        const bool countedTab = sent.key == VK_TAB && sent.down && sent.sender != Sender::Us;
        EXPECT_EQ(swallowed, countedTab) << "only a Tab key-down while Alt is held is swallowed";
        // The keys of ours that the hook thread sends on its turn go through
        // the hooks too, and count for nothing.
        hookThreadsTurn();
    }
    EXPECT_EQ(switchSignals.pressCount.load(), c.pressCount);
    EXPECT_EQ(switchSignals.switchPending.load(), c.pressCount > 0 ? 1 : 0);
    EXPECT_EQ(tabDownsReachingNotepad(), c.tabDownsReachingNotepad);
    EXPECT_FALSE(sim::inMenuMode(notepad)) << "the swallowed Tab left Alt alone: notepad's menu";
}

INSTANTIATE_TEST_SUITE_P(Senders, InjectedAltTab, ::testing::ValuesIn(kInjectedCases),
                         [](const ::testing::TestParamInfo<InjectedCase>& info) {
                             return std::string(info.param.name);
                         });

// Another program's Alt key-up that comes before the hook thread has sent
// the mask is held back and sent again by us: that re-sent key-up, and the
// mask's two keys, go through the hooks as ours and change no count.
TEST_F(InjectedKeysTest, KeysOfOursAfterAnotherProgramsAltTab_AreSentAsOurs_AndCountNothing) {
    sim::injectKey(VK_MENU, kDown);
    ASSERT_TRUE(sim::injectKey(VK_TAB, kDown));
    sim::injectKey(VK_TAB, kUp);
    EXPECT_TRUE(sim::injectKey(VK_MENU, kUp)) << "the Alt key-up was not held back for the mask";
    const size_t seenBefore = seenEvents.size();

    hookThreadsTurn();

    std::vector<DWORD> ours;
    for (size_t i = seenBefore; i < seenEvents.size(); ++i) {
        EXPECT_EQ(seenEvents[i].extraInfo, kMaskSignature);
        EXPECT_NE(seenEvents[i].flags & LLKHF_INJECTED, 0u);
        ours.push_back(seenEvents[i].key);
    }
    EXPECT_EQ(ours, (std::vector<DWORD>{kMaskKey, kMaskKey, VK_MENU}));
    EXPECT_FALSE(sim::keyIsDown(VK_MENU)) << "the re-sent Alt key-up never went out";
    EXPECT_EQ(switchSignals.pressCount.load(), 1);
    EXPECT_EQ(switchSignals.altHeld.load(), 0);
    EXPECT_FALSE(sim::inMenuMode(notepad));
}

}  // namespace
