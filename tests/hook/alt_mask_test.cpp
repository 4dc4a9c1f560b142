// The Alt mask: a swallowed Tab must not leave the window in front with Alt
// down and up and nothing between, its way into the menu. The hook is
// installed on the test thread, which plays the hook thread's part when the
// test lets it take its messages, so each order in which the mask and the
// user's keys can meet is shown.
#include "hook/alt_mask.h"

#include "hook/keyboard_hook.h"
#include "hook/switch_signals.h"
#include "support/desktop_test.h"

#include <string>
#include <vector>

namespace {

class AltMaskTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        notepad = sim::addAppWindow(L"Untitled - Notepad", L"C:\\Windows\\System32\\notepad.exe");
        sim::clickWindow(notepad);
        setMaskThread(GetCurrentThreadId());
        hook = SetWindowsHookExW(WH_KEYBOARD_LL, keyboardHookProc, GetModuleHandleW(nullptr), 0);
        ASSERT_NE(hook, nullptr);
    }

    void TearDown() override {
        UnhookWindowsHookEx(hook);
        setMaskThread(0);
        DesktopTest::TearDown();
    }

    // The hook thread takes what the hook procedure posted to it.
    void hookThreadsTurn() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            handleHookThreadMessage(message);
        }
    }

    // What notepad received, as "A+" / "A-" (Alt), "T+", "M+" (mask), "x+".
    std::string notepadReceived() const {
        std::string keys;
        for (const sim::KeyDelivery& key : sim::deliveredKeys()) {
            if (key.window != notepad) continue;
            if (!keys.empty()) keys += ' ';
            if (key.virtualKey == VK_LMENU || key.virtualKey == VK_MENU) {
                keys += 'A';
            } else if (key.virtualKey == VK_TAB) {
                keys += 'T';
            } else if (key.virtualKey == kMaskKey) {
                keys += 'M';
            } else {
                keys += 'x';
            }
            keys += key.down ? '+' : '-';
        }
        return keys;
    }

    HWND notepad = nullptr;
    HHOOK hook = nullptr;
};

// A key event as the hook is handed it, with its extra information.
LRESULT sendToHookWithExtra(DWORD key, WPARAM message, ULONG_PTR extraInfo) {
    KBDLLHOOKSTRUCT event{};
    event.vkCode = key;
    event.dwExtraInfo = extraInfo;
    return keyboardHookProc(HC_ACTION, message, reinterpret_cast<LPARAM>(&event));
}

struct RolledCase {
    const char* name;
    int hookThreadAfterStep;  // the hook thread gets its turn after this key (1..4)
    const char* received;     // what notepad receives
};

void PrintTo(const RolledCase& c, std::ostream* out) {
    *out << c.name;
}

class RolledAltTabTest : public AltMaskTest, public ::testing::WithParamInterface<RolledCase> {};

// Alt down, Tab down, Alt up, Tab up: the hand lets go of Alt first.
TEST_P(RolledAltTabTest, RolledAltTab_LeavesNotepadOutOfItsMenu_AndCountsOnePress) {
    const RolledCase& c = GetParam();
    const std::vector<std::pair<DWORD, bool>> keys = {
        {VK_LMENU, true}, {VK_TAB, true}, {VK_LMENU, false}, {VK_TAB, false}};
    for (size_t step = 0; step < keys.size(); ++step) {
        sim::pressKey(keys[step].first, keys[step].second);
        if (static_cast<int>(step) + 1 == c.hookThreadAfterStep) hookThreadsTurn();
    }
    hookThreadsTurn();
    EXPECT_EQ(notepadReceived(), c.received);
    EXPECT_FALSE(sim::inMenuMode(notepad));
    EXPECT_FALSE(sim::keyIsDown(VK_MENU)) << "the Alt key-up held back never came";
    EXPECT_EQ(switchSignals.pressCount.load(), 1);
    EXPECT_EQ(switchSignals.altHeld.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    MaskOrders, RolledAltTabTest,
    ::testing::Values(RolledCase{"the mask comes before the Alt key-up", 2, "A+ M+ M- A- T-"},
                      RolledCase{"the Alt key-up comes first and waits for the mask", 3,
                                 "A+ M+ M- A- T-"},
                      RolledCase{"the Tab key-up comes too before the mask", 4, "A+ T- M+ M- A-"}),
    [](const ::testing::TestParamInfo<RolledCase>& info) {
        return "HookThreadAfterKey" + std::to_string(info.param.hookThreadAfterStep);
    });

// The Alt key as the keyboard sends it: its scan code, and the right Alt
// marked extended (its code comes after the 0xE0 prefix).
struct PhysicalAltCase {
    const char* name;
    DWORD altKey;
    int hookThreadAfterStep;  // 2: the mask goes out before Alt is let go; 3: after
    DWORD scanCode;
    bool extended;
};

void PrintTo(const PhysicalAltCase& c, std::ostream* out) {
    *out << c.name;
}

class AltKeyUpAsSentTest : public AltMaskTest,
                           public ::testing::WithParamInterface<PhysicalAltCase> {
protected:
    // The Alt key events that reached notepad, in order.
    std::vector<sim::KeyDelivery> altKeysNotepadReceived() const {
        std::vector<sim::KeyDelivery> keys;
        for (const sim::KeyDelivery& key : sim::deliveredKeys()) {
            const bool alt = key.virtualKey == VK_MENU || key.virtualKey == VK_LMENU ||
                             key.virtualKey == VK_RMENU;
            if (key.window == notepad && alt) keys.push_back(key);
        }
        return keys;
    }
};

// A program that reads scan codes (a remote desktop, a virtual machine, a
// game) sees Alt go up only from a key-up with Alt's scan code; the right
// Alt's also carries the extended mark.
TEST_P(AltKeyUpAsSentTest, RolledAltTab_TheWindowInFrontGetsAltUpWithItsScanCodeAndFlags) {
    const PhysicalAltCase& c = GetParam();
    const std::vector<std::pair<DWORD, bool>> keys = {
        {c.altKey, true}, {VK_TAB, true}, {c.altKey, false}, {VK_TAB, false}};
    for (size_t step = 0; step < keys.size(); ++step) {
        sim::pressKey(keys[step].first, keys[step].second);
        if (static_cast<int>(step) + 1 == c.hookThreadAfterStep) hookThreadsTurn();
    }
    hookThreadsTurn();

    const std::vector<sim::KeyDelivery> alt = altKeysNotepadReceived();
    ASSERT_EQ(alt.size(), 2u);
    EXPECT_TRUE(alt[0].down);
    EXPECT_EQ(alt[0].scanCode, c.scanCode) << "the key-down as the keyboard sent it";
    EXPECT_FALSE(alt[1].down);
    EXPECT_EQ(alt[1].virtualKey, c.altKey);
    EXPECT_EQ(alt[1].scanCode, c.scanCode);
    EXPECT_EQ(alt[1].extended, c.extended);
    EXPECT_FALSE(sim::keyIsDown(c.altKey));
    EXPECT_FALSE(sim::inMenuMode(notepad));
}

INSTANTIATE_TEST_SUITE_P(
    PhysicalAltKeys, AltKeyUpAsSentTest,
    ::testing::Values(
        PhysicalAltCase{"left Alt let go before the mask: held back", VK_LMENU, 3, 0x38, false},
        PhysicalAltCase{"right Alt let go before the mask: held back", VK_RMENU, 3, 0x38, true},
        PhysicalAltCase{"left Alt let go after the mask: passed on", VK_LMENU, 2, 0x38, false},
        PhysicalAltCase{"right Alt let go after the mask: passed on", VK_RMENU, 2, 0x38, true}),
    [](const ::testing::TestParamInfo<PhysicalAltCase>& info) {
        const bool right = info.param.altKey == VK_RMENU;
        const bool heldBack = info.param.hookThreadAfterStep == 3;
        return std::string(right ? "RightAlt" : "LeftAlt") + (heldBack ? "HeldBack" : "PassedOn");
    });

TEST_F(AltMaskTest, DoubleAltTab_IsMaskedOnce_AndTheNextAltPressAgain) {
    sim::pressKey(VK_LMENU, true);
    sim::tapKey(VK_TAB);
    hookThreadsTurn();
    sim::tapKey(VK_TAB);
    hookThreadsTurn();
    sim::pressKey(VK_LMENU, false);
    EXPECT_EQ(notepadReceived(), "A+ T- M+ M- T- A-");
    EXPECT_EQ(switchSignals.pressCount.load(), 2);

    sim::pressKey(VK_LMENU, true);
    sim::tapKey(VK_TAB);
    hookThreadsTurn();
    sim::pressKey(VK_LMENU, false);
    EXPECT_EQ(notepadReceived(), "A+ T- M+ M- T- A- A+ T- M+ M- A-");
    EXPECT_FALSE(sim::inMenuMode(notepad));
}

TEST_F(AltMaskTest, AltPressedAgainBeforeTheMask_KeepsAltDown_AndIsMaskedToo) {
    sim::pressKey(VK_LMENU, true);
    sim::pressKey(VK_TAB, true);
    sim::pressKey(VK_LMENU, false);  // held back: the mask is owed
    sim::pressKey(VK_LMENU, true);   // the held key-up no longer stands
    hookThreadsTurn();
    EXPECT_TRUE(sim::keyIsDown(VK_LMENU)) << "the hand holds Alt down";
    EXPECT_EQ(switchSignals.altHeld.load(), 1);
    EXPECT_TRUE(sim::pressKey(VK_TAB, true)) << "the next Tab is an Alt+Tab";
    hookThreadsTurn();
    sim::pressKey(VK_TAB, false);
    sim::pressKey(VK_LMENU, false);
    EXPECT_FALSE(sim::inMenuMode(notepad));
    EXPECT_FALSE(sim::keyIsDown(VK_MENU));
}

// Both Alt keys down: each key-up that comes before the mask is held back and
// sent after it; the other Alt key going down drops neither.
TEST_F(AltMaskTest, BothAltKeysLetGoBeforeTheMask_AreBothUpAfterIt) {
    sim::pressKey(VK_LMENU, true);
    sim::pressKey(VK_RMENU, true);
    EXPECT_TRUE(sim::pressKey(VK_TAB, true));
    EXPECT_TRUE(sim::pressKey(VK_LMENU, false)) << "held back until the mask";
    EXPECT_TRUE(sim::pressKey(VK_RMENU, false)) << "held back until the mask";
    hookThreadsTurn();
    EXPECT_FALSE(sim::keyIsDown(VK_LMENU));
    EXPECT_FALSE(sim::keyIsDown(VK_RMENU));
    const std::vector<sim::KeyDelivery> keys = sim::deliveredKeys();
    ASSERT_GE(keys.size(), 2u);
    const sim::KeyDelivery& leftUp = keys[keys.size() - 2];
    const sim::KeyDelivery& rightUp = keys.back();
    EXPECT_EQ(leftUp.virtualKey, static_cast<DWORD>(VK_LMENU));
    EXPECT_FALSE(leftUp.extended) << "each key-up keeps its own flags";
    EXPECT_EQ(rightUp.virtualKey, static_cast<DWORD>(VK_RMENU));
    EXPECT_TRUE(rightUp.extended);
    EXPECT_EQ(leftUp.scanCode, 0x38u);
    EXPECT_EQ(rightUp.scanCode, 0x38u);

    sim::pressKey(VK_LMENU, true);
    EXPECT_TRUE(sim::pressKey(VK_TAB, true));
    EXPECT_TRUE(sim::pressKey(VK_LMENU, false));
    sim::pressKey(VK_RMENU, true);
    hookThreadsTurn();
    EXPECT_FALSE(sim::keyIsDown(VK_LMENU)) << "the left Alt's key-up was dropped";
    EXPECT_TRUE(sim::keyIsDown(VK_RMENU));
    EXPECT_FALSE(sim::inMenuMode(notepad));
}

TEST_F(AltMaskTest, PlainAltAndOtherKeys_AreNeverMasked) {
    sim::tapKey(VK_TAB);
    sim::pressKey(VK_LMENU, true);
    sim::tapKey('F');
    sim::pressKey(VK_LMENU, false);
    hookThreadsTurn();
    EXPECT_EQ(notepadReceived(), "T+ T- A+ x+ x- A-");
    EXPECT_EQ(sim::queuedMessages(), 0);
}

// The hook's own keys pass through whatever the state, count nothing and
// never touch what the hook knows of Alt: also when they arrive after Alt
// is up, or carry a Tab or an Alt key.
TEST_F(AltMaskTest, TheHooksOwnKeys_PassThroughAndChangeNothing) {
    for (uint8_t altHeld : {0, 1}) {
        SCOPED_TRACE(altHeld ? "Alt held" : "Alt up");
        switchSignals.altHeld.store(altHeld);
        for (DWORD key : {DWORD{kMaskKey}, DWORD{VK_TAB}, DWORD{VK_LMENU}, DWORD{VK_RMENU}}) {
            for (WPARAM message : {WM_SYSKEYDOWN, WM_SYSKEYUP, WM_KEYDOWN, WM_KEYUP}) {
                EXPECT_NE(sendToHookWithExtra(key, message, kMaskSignature), 1);
            }
        }
        EXPECT_EQ(switchSignals.altHeld.load(), altHeld);
        EXPECT_EQ(switchSignals.pressCount.load(), 0);
        EXPECT_EQ(switchSignals.switchPending.load(), 0);
        EXPECT_EQ(sim::queuedMessages(), 0);
    }
}

// Without a thread to send it (or when the request cannot be posted) no mask
// is owed and no Alt key-up is held back for ever.
TEST_F(AltMaskTest, WithNoThreadToSendTheMask_TheAltKeyUpStillPasses) {
    setMaskThread(0);
    sim::pressKey(VK_LMENU, true);
    EXPECT_TRUE(sim::pressKey(VK_TAB, true));
    EXPECT_FALSE(sim::pressKey(VK_LMENU, false));
    EXPECT_FALSE(sim::keyIsDown(VK_MENU));
    EXPECT_TRUE(sim::inMenuMode(notepad)) << "unmasked, the window opens its menu";
}

}  // namespace
