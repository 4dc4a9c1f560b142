#include "order/switch_order_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(SwitchOrderRules, BuiltInRules_AreTheThreeDemoApplications_InOrder) {
    EXPECT_EQ(builtInSwitchOrderRules(),
              (std::vector<std::string>{"notepad->mspaint,explorer,", "mspaint->explorer,notepad,",
                                        "explorer->notepad,explorer,"}));
}

struct LookupCase {
    std::string executable;
    std::string successors;
};

TEST(SwitchOrderRules, FindSuccessors_GivesTheRuleOfExactlyThatExecutable) {
    const LookupCase cases[] = {
        {"notepad", "mspaint,explorer"},
        {"mspaint", "explorer,notepad"},
        {"explorer", "notepad,explorer"},
        // Near misses: the whole key must equal the whole name, byte for byte.
        {"Notepad", ""},
        {"NOTEPAD", ""},
        {"notepad2", ""},
        {"note", ""},
        {" notepad", ""},
        {"notepad ", ""},
        {"notepad->", ""},
        {"calc", ""},
        {"", ""},
    };
    const std::vector<std::string> rules = builtInSwitchOrderRules();
    for (const LookupCase& c : cases) {
        SCOPED_TRACE("executable \"" + c.executable + "\"");
        EXPECT_EQ(findSuccessors(rules, c.executable), c.successors);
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
