// Alt+Tab as hands press it: Alt let go a moment before Tab, and a Tab held
// down long enough for the keyboard to repeat it. The hook thread, the hook
// and the switch loop run together on the simulated desktop.
#include "engine/engine_scenario.h"

#include "hook/switch_signals.h"

namespace {

constexpr int64_t kRepeatDelayMs = 500;
constexpr int64_t kRepeatPeriodMs = 33;

class KeysAsPressedTest : public DemoAppsScenario {
protected:
    // Idle cycles up to the moment, then the clock to it exactly.
    void runTo(int64_t clock) {
        for (int i = 0; i < 1000 && sim::now() + 100 * kMs <= clock; ++i) cycle();
        if (sim::now() < clock) sim::advance(clock - sim::now());
    }

    // Alt held, Tab held for that long with the keyboard's repeat (a key-down
    // after 500 ms, then one every 33 ms), the loop running meanwhile.
    void holdAltTab(int64_t heldMs) {
        sim::pressKey(VK_MENU, true);
        const int64_t start = sim::now();
        EXPECT_TRUE(sim::pressKey(VK_TAB, true));
        for (int64_t at = kRepeatDelayMs; at <= heldMs; at += kRepeatPeriodMs) {
            runTo(start + at * kMs);
            EXPECT_TRUE(sim::pressKey(VK_TAB, true)) << "a repeated Tab reached the window";
        }
        runTo(start + heldMs * kMs);
        sim::pressKey(VK_TAB, false);
        sim::pressKey(VK_MENU, false);
        waitForHookThread();
    }

    size_t grantedRequests() const {
        size_t granted = 0;
        for (const sim::ForegroundRequest& request : sim::foregroundRequests()) {
            if (request.granted) ++granted;
        }
        return granted;
    }

    HWND singlePressFrom(HWND window) {
        click(window);
        return press();
    }
};

// Under the system's own rules a window in its menu keeps the foreground: an
// unmasked rolled Alt+Tab would only flash its target.
TEST_F(KeysAsPressedTest, RolledAltTab_Lands_AndALetterTypedInNotepadAfterwardsReachesItsText) {
    sim::setForegroundPolicy(sim::ForegroundPolicy::WindowsRules);
    startWith(notepad);
    sim::pressKey(VK_MENU, true);
    EXPECT_TRUE(sim::pressKey(VK_TAB, true));
    sim::pressKey(VK_MENU, false);
    sim::pressKey(VK_TAB, false);
    waitForHookThread();
    EXPECT_FALSE(sim::inMenuMode(notepad)) << "notepad went into its menu";
    letSwitchLand();
    EXPECT_NE(front(), notepad) << "the switch did not land";
    EXPECT_TRUE(sim::flashedWindows().empty());

    click(notepad);
    sim::tapKey('K');
    const sim::KeyDelivery letter = sim::deliveredKeys().back();
    EXPECT_EQ(letter.window, notepad);
    EXPECT_FALSE(letter.toMenu) << "the letter went to notepad's menu, not its text";
}

TEST_F(KeysAsPressedTest, TabHeldWithAlt_SwitchesOnce_LearnsNothing_AndADoublePressStillCorrects) {
    startWith(notepad);
    const HWND firstChoice = singlePressFrom(notepad);
    ASSERT_NE(firstChoice, notepad);
    const size_t grantedBefore = grantedRequests();

    click(notepad);
    holdAltTab(1500);
    letSwitchLand();
    EXPECT_EQ(front(), firstChoice) << "the held Tab did not switch as one press";
    EXPECT_EQ(grantedRequests(), grantedBefore + 1) << "the held Tab switched more than once";
    EXPECT_EQ(switchSignals.pressCount.load(), 0);
    EXPECT_EQ(singlePressFrom(notepad), firstChoice) << "the held Tab taught notepad a successor";

    const HWND corrected = doublePress();
    EXPECT_NE(corrected, firstChoice);
    EXPECT_NE(corrected, notepad);
    EXPECT_EQ(singlePressFrom(notepad), corrected) << "the double press was not learned";
}

}  // namespace
