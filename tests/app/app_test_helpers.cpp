#include "app_test_helpers.h"

#include <cstdio>

#include "app/purchase_prompts.h"

namespace {

std::string pageName(const std::wstring& file) {
    if (file == purchasePageUrl) return "purchase";
    if (file == productPageUrl) return "product";
    if (file == trialPageUrl) return "trial";
    return narrow(file);
}

}  // namespace

// Written with stdio: the report must not depend on the C++ streams, whose
// buffers the test may have swapped.
void reportDesktopAtExit() {
    std::string pages;
    for (const sim::ShellExecuteRecord& launch : sim::shellExecutions()) {
        pages += (pages.empty() ? "" : ",") + pageName(launch.file);
    }
    std::fprintf(stderr, "exit report: boxes=%zu pages=[%s] trayIcons=%zu hooks=%d dialogs=%zu\n",
                 sim::messageBoxes().size(), pages.c_str(), sim::trayIcons().size(),
                 sim::installedHooks(), sim::dialogs().size());
    std::fflush(stderr);
}
