#include "order/switch_order_rules.h"

// The three demo applications and the executables that should follow each.
std::vector<std::string> builtInSwitchOrderRules() {
    return {"notepad->mspaint,explorer,", "mspaint->explorer,notepad,",
            "explorer->notepad,explorer,"};
}

// The key is everything before the first "->" and must equal the whole name,
// byte for byte; the successor text drops the closing character of the rule.
std::string findSuccessors(const std::vector<std::string>& rules, std::string executable) {
    for (const std::string& rule : rules) {
        const std::string::size_type arrow = rule.find("->");
        if (arrow == std::string::npos || rule.compare(0, arrow, executable) != 0) {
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
