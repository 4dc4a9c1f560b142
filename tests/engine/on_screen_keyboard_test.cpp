// Alt+Tab pressed on the on-screen keyboard (or sent by a remote-control or
// automation tool): the keys come from another program, marked injected,
// and switch, correct and teach exactly as typed ones, on the system's own
// rules for who may move the foreground.
#include "engine/engine_scenario.h"

#include "hook/switch_signals.h"

namespace {

class OnScreenKeyboardTest : public DemoAppsScenario {
protected:
    void SetUp() override {
        DemoAppsScenario::SetUp();
        sim::setForegroundPolicy(sim::ForegroundPolicy::WindowsRules);
    }

    // The person taps Alt, then Tab once or twice, then Alt again on the
    // on-screen keyboard, which sends each key down and up.
    void altTabOnScreen(int tabs) {
        sim::injectKey(VK_MENU, true);
        for (int tab = 0; tab < tabs; ++tab) {
            EXPECT_TRUE(sim::injectKey(VK_TAB, true)) << "the sent Tab reached the window in front";
            sim::injectKey(VK_TAB, false);
        }
        sim::injectKey(VK_MENU, false);
        waitForHookThread();
    }

    HWND pressOnScreen() {
        altTabOnScreen(1);
        letSwitchLand();
        return front();
    }

    HWND doublePressOnScreen() {
        altTabOnScreen(2);
        letSwitchLand();
        return front();
    }
};

TEST_F(OnScreenKeyboardTest, AltTabOnScreen_BringsWhatATypedOneBrings) {
    startWith(notepad);
    const HWND typed = press();
    ASSERT_NE(typed, notepad) << "a typed Alt+Tab did not switch";

    click(notepad);
    EXPECT_EQ(pressOnScreen(), typed);
    EXPECT_TRUE(sim::flashedWindows().empty()) << "the switch was refused";
    EXPECT_EQ(switchSignals.pressCount.load(), 0);
    EXPECT_FALSE(sim::inMenuMode(paint)) << "the window in front went into its menu";
}

TEST_F(OnScreenKeyboardTest, DoubleAltTabOnScreen_CorrectsTheChoice_AndATypedAltTabThenKnowsIt) {
    startWith(notepad);
    ASSERT_EQ(pressOnScreen(), paint);
    const HWND corrected = doublePressOnScreen();
    EXPECT_EQ(corrected, explorer) << "the second sent Tab did not move on to the next candidate";
    EXPECT_EQ(cuesShownOn(paint), 0);

    click(notepad);
    EXPECT_EQ(press(), explorer) << "the correction sent on screen was not learned";
    click(notepad);
    EXPECT_EQ(pressOnScreen(), explorer);
}

// A press on screen while a key of the person's own keyboard is still held
// (Alt on the keyboard, Tab on screen) is one Alt+Tab too.
TEST_F(OnScreenKeyboardTest, AltHeldOnTheKeyboard_TabTappedOnScreen_Switches) {
    startWith(notepad);
    sim::pressKey(VK_LMENU, true);
    EXPECT_TRUE(sim::injectKey(VK_TAB, true));
    sim::injectKey(VK_TAB, false);
    sim::pressKey(VK_LMENU, false);
    waitForHookThread();
    letSwitchLand();
    EXPECT_EQ(front(), paint);
}

}  // namespace
