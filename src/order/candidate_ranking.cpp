#include "order/candidate_ranking.h"

#include "windows/executable_name.h"

#include <algorithm>
#include <sstream>

namespace {

bool alreadyListed(const std::vector<WindowEntry>& candidateList, const WindowEntry& entry) {
    return std::any_of(candidateList.begin(), candidateList.end(),
                       [&](const WindowEntry& listed) { return sameEntry(listed, entry); });
}

// The first window other than the foreground one whose executable the token
// names, letter case aside. The name is asked afresh for every window:
// nothing is cached.
const WindowEntry* firstWindowNamed(const std::string& token,
                                    const std::vector<WindowEntry>& windowList, HWND foreground) {
    for (const WindowEntry& entry : windowList) {
        if (entry.handle != foreground && sameExecutableName(executableName(entry.handle), token)) {
            return &entry;
        }
    }
    return nullptr;
}

// One window per token, in the order of the successor text. The test comes
// before each read, so empty pieces between, before or after commas are
// tokens too; a token whose first window is already listed adds nothing.
void addRuleCandidates(const std::string& successors, const std::vector<WindowEntry>& windowList,
                       HWND foreground, std::vector<WindowEntry>& candidateList) {
    std::istringstream stream(successors);
    std::string token;
    while (stream.good()) {
        std::getline(stream, token, ',');
        const WindowEntry* match = firstWindowNamed(token, windowList, foreground);
        if (match != nullptr && !alreadyListed(candidateList, *match)) {
            candidateList.push_back(*match);
        }
    }
}

}  // namespace

void rankCandidates(std::string successors, const std::vector<WindowEntry>& windowList,
                    HWND foreground, std::vector<WindowEntry>& candidateList) {
    if (!successors.empty()) {
        addRuleCandidates(successors, windowList, foreground, candidateList);
    }
    for (const WindowEntry& entry : windowList) {
        if (entry.handle != foreground && !alreadyListed(candidateList, entry)) {
            candidateList.push_back(entry);
        }
    }
}
