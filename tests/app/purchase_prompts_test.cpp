#include "app/purchase_prompts.h"

#include <string>
#include <vector>

#include "base/app_globals.h"
#include "app_test_helpers.h"
#include "support/desktop_test.h"

namespace {

const std::wstring kBuyQuestion =
    L"Would you like to buy the full version of Velmora? Yes opens the purchase page.";
const std::wstring kProductQuestion =
    L"Would you like to learn more about Velmora? Yes opens the product page.";
const std::wstring kTrialQuestion =
    L"Would you like to try the trial version of Velmora? Yes opens the trial page.";

struct PromptCase {
    const char* name;
    void (*show)();
    std::vector<int> answers;
    std::vector<std::wstring> questions;  // the boxes the user sees, in order
    UINT flags;
    std::vector<std::wstring> pages;  // the pages opened
};

std::vector<PromptCase> promptCases() {
    constexpr UINT exitFlags = 0x40004;  // Yes/No, topmost
    constexpr UINT idleFlags = 0x41004;  // Yes/No, topmost, system-modal
    // clang-format off
    return {
        {"exit, Yes to the first", showExitPrompts, {IDYES}, {kBuyQuestion}, exitFlags, {purchasePageUrl}},
        {"exit, No then Yes", showExitPrompts, {IDNO, IDYES}, {kBuyQuestion, kProductQuestion}, exitFlags, {productPageUrl}},
        {"exit, No to both", showExitPrompts, {IDNO, IDNO}, {kBuyQuestion, kProductQuestion}, exitFlags, {}},
        {"idle, Yes to the first", showIdlePrompts, {IDYES}, {kBuyQuestion}, idleFlags, {purchasePageUrl}},
        {"idle, No then Yes", showIdlePrompts, {IDNO, IDYES}, {kBuyQuestion, kTrialQuestion}, idleFlags, {trialPageUrl}},
        {"idle, No to both", showIdlePrompts, {IDNO, IDNO}, {kBuyQuestion, kTrialQuestion}, idleFlags, {}},
    };
    // clang-format on
}

class PurchasePromptsTest : public DesktopTest {};

}  // namespace

TEST_F(PurchasePromptsTest, EachAnswer_ShowsItsBoxes_AndOpensItsPage) {
    for (const PromptCase& c : promptCases()) {
        SCOPED_TRACE(c.name);
        sim::reset();
        answerBoxesInOrder(c.answers);

        c.show();

        ASSERT_EQ(sim::messageBoxes().size(), c.questions.size());
        for (std::size_t i = 0; i < c.questions.size(); ++i) {
            const sim::MessageBoxRecord box = sim::messageBoxes()[i];
            EXPECT_EQ(box.text, c.questions[i]);
            EXPECT_EQ(box.caption, L"Velmora Demo");
            EXPECT_EQ(box.flags, c.flags);
            EXPECT_EQ(box.owner, nullptr);
        }
        ASSERT_EQ(sim::shellExecutions().size(), c.pages.size());
        for (std::size_t i = 0; i < c.pages.size(); ++i) {
            const sim::ShellExecuteRecord opened = sim::shellExecutions()[i];
            EXPECT_EQ(opened.file, c.pages[i]);
            EXPECT_EQ(opened.owner, nullptr);
            EXPECT_EQ(opened.verb, L"");
            EXPECT_EQ(opened.parameters, L"");
            EXPECT_EQ(opened.directory, L"");
            EXPECT_EQ(opened.showCommand, SW_SHOW);
        }
    }
}

// The build settings must name three pages, or a Yes could not be told apart.
TEST(PurchasePages, AreThreeDistinctAddresses) {
    const std::vector<std::wstring> pages = {purchasePageUrl, productPageUrl, trialPageUrl};
    for (const std::wstring& page : pages) {
        EXPECT_FALSE(page.empty());
    }
    EXPECT_NE(pages[0], pages[1]);
    EXPECT_NE(pages[0], pages[2]);
    EXPECT_NE(pages[1], pages[2]);
}
