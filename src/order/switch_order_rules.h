#pragma once

#include <string>
#include <vector>

std::vector<std::string> builtInSwitchOrderRules();
// The successor text of the executable's rule, or empty.
std::string findSuccessors(const std::vector<std::string>& rules, std::string executable);
