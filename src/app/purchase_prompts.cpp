#include "app/purchase_prompts.h"

#include "base/app_globals.h"
#include "platform/win32.h"

// The addresses are settings of the build.
const wchar_t purchasePageUrl[] = VELMORA_PURCHASE_PAGE_URL;
const wchar_t productPageUrl[] = VELMORA_PRODUCT_PAGE_URL;
const wchar_t trialPageUrl[] = VELMORA_TRIAL_PAGE_URL;

namespace {

constexpr UINT kExitPromptFlags = MB_YESNO | MB_TOPMOST;
constexpr UINT kIdlePromptFlags = MB_YESNO | MB_TOPMOST | MB_SYSTEMMODAL;

// Each question says what Yes does: it opens a page in the browser.
constexpr wchar_t kBuyQuestion[] =
    L"Would you like to buy the full version of Velmora? Yes opens the purchase page.";
constexpr wchar_t kProductQuestion[] =
    L"Would you like to learn more about Velmora? Yes opens the product page.";
constexpr wchar_t kTrialQuestion[] =
    L"Would you like to try the trial version of Velmora? Yes opens the trial page.";

bool answeredYes(const wchar_t* question, UINT flags) {
    return MessageBoxW(nullptr, question, appTitle, flags) == IDYES;
}

// Whether the page opened is not looked at: the caller goes on either way.
void openPage(const wchar_t* url) {
    ShellExecuteW(nullptr, nullptr, url, nullptr, nullptr, SW_SHOW);
}

// Yes to the first box opens the purchase page and ends the sequence;
// otherwise the second box offers its own page.
void showPromptPair(UINT flags, const wchar_t* secondQuestion, const wchar_t* secondPage) {
    if (answeredYes(kBuyQuestion, flags)) {
        openPage(purchasePageUrl);
    } else if (answeredYes(secondQuestion, flags)) {
        openPage(secondPage);
    }
}

}  // namespace

void showExitPrompts() {
    showPromptPair(kExitPromptFlags, kProductQuestion, productPageUrl);
}

void showIdlePrompts() {
    showPromptPair(kIdlePromptFlags, kTrialQuestion, trialPageUrl);
}
