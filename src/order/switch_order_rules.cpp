#include "order/switch_order_rules.h"

#include <string_view>

#include "windows/executable_name.h"

// The three demo applications and the executables that should follow each.
std::vector<std::string> builtInSwitchOrderRules() {
    return {"notepad->mspaint,explorer,", "mspaint->explorer,notepad,",
            "explorer->notepad,explorer,"};
}

// The key is everything before the first "->" and must be the whole name, as
// Windows compares file names (letter case aside); the successor text drops
// the closing character of the rule.
std::string findSuccessors(const std::vector<std::string>& rules, std::string executable) {
    for (const std::string& rule : rules) {
        const std::string::size_type arrow = rule.find("->");
        if (arrow == std::string::npos ||
            !sameExecutableName(std::string_view(rule).substr(0, arrow), executable)) {
            continue;
        }
        std::string successors = rule.substr(arrow + 2);
        if (!successors.empty()) {
            successors.pop_back();
        }
        return successors;
    }
    return {};
}
