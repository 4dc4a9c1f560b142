#include "order/switch_order_rules.h"

#include <gtest/gtest.h>

namespace {

struct LookupCase {
    std::string executable;
    std::string successors;
    int place;  // of the executable's rule among the built-in rules; -1: none
};

TEST(SwitchOrderRules, FindSuccessors_GivesTheRuleOfThatExecutable_WhateverItsLetterCase) {
    const LookupCase cases[] = {
        {"notepad", "mspaint,explorer", 0},
        {"mspaint", "explorer,notepad", 1},
        {"explorer", "notepad,explorer", 2},
        // Windows file names ignore letter case (Windows 11 runs Notepad.exe).
        {"Notepad", "mspaint,explorer", 0},
        {"NOTEPAD", "mspaint,explorer", 0},
        {"MSPaint", "explorer,notepad", 1},
        {"eXPLORER", "notepad,explorer", 2},
        // Near misses: the whole key must be the whole name, and only ASCII
        // letters fold: 0xCF and 0xC5 are 'O' and 'E' with the high bit set.
        {"notepad2", "", -1},
        {"note", "", -1},
        {" notepad", "", -1},
        {"notepad ", "", -1},
        {"notepad->", "", -1},
        {"n\xCFtepad", "", -1},
        {"\xC5xplorer", "", -1},
        {std::string("notepad\0", 8), "", -1},
        {"calc", "", -1},
        {"", "", -1},
    };
    const std::vector<std::string> rules = builtInSwitchOrderRules();
    ASSERT_EQ(rules.size(), 3u) << "the three demo applications";
    for (const LookupCase& c : cases) {
        SCOPED_TRACE("executable \"" + c.executable + "\"");
        EXPECT_EQ(findSuccessors(rules, c.executable), c.successors);
        if (c.place >= 0) {
            EXPECT_EQ(findSuccessors({rules[static_cast<size_t>(c.place)]}, c.executable),
                      c.successors)
                << "the rule holds its place among the built-in rules";
        }
    }
}

TEST(SwitchOrderRules, FindSuccessors_TakesTheFirstMatchingRule_AndCutsAtTheFirstArrow) {
    EXPECT_EQ(findSuccessors({"paint->a,", "paint->b,"}, "paint"), "a");
    EXPECT_EQ(findSuccessors({"paint->a->b,"}, "paint"), "a->b");
    // Only the last character is dropped, whatever it is; nothing after the
    // arrow gives the empty text.
    EXPECT_EQ(findSuccessors({"paint->a,b"}, "paint"), "a,");
    EXPECT_EQ(findSuccessors({"paint->"}, "paint"), "");
}

TEST(SwitchOrderRules, FindSuccessors_SkipsATextWithoutArrow) {
    EXPECT_EQ(findSuccessors({"paint", "paint->a,"}, "paint"), "a");
}

}  // namespace
