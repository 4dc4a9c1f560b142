// The switch-order lookup and the candidate ranking over arbitrary rules,
// names, successor texts and window lists, against a plain reading of the
// rules: the successor text is what follows the first "->" of the first rule
// whose key is the whole name (ASCII letters of either case alike), less its
// last character; the ranking takes, for each piece of the successor text
// between commas, the first listed window other than the foreground one whose
// executable is that piece (letter case aside), then
// every other listed window in order, never the foreground window and never
// one entry (same handle, same title) twice.
#include <algorithm>
#include <map>
#include <vector>

#include "fuzz_support.h"
#include "order/candidate_ranking.h"
#include "order/switch_order_rules.h"
#include "platform/host/simulated_desktop.h"

namespace {

struct Desktop {
    std::vector<HWND> windows;
    std::map<HWND, std::string> names;  // what the executable name must be
};

// Names as Windows compares file names: A-Z as a-z, every other byte as it is.
std::string lowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    }
    return text;
}

std::string lookUp(const std::vector<std::string>& rules, const std::string& name) {
    for (const std::string& rule : rules) {
        const size_t arrow = rule.find("->");
        if (arrow == std::string::npos || lowerAscii(rule.substr(0, arrow)) != lowerAscii(name)) {
            continue;
        }
        std::string successors = rule.substr(arrow + 2);
        if (!successors.empty()) successors.pop_back();
        return successors;
    }
    return std::string();
}

std::string checkLookUp(FuzzedDataProvider& input) {
    std::vector<std::string> rules;
    if (input.ConsumeBool()) rules = builtInSwitchOrderRules();
    const int extra = input.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < extra; ++i) rules.push_back(input.ConsumeRandomLengthString(40));
    const std::string name = input.ConsumeRandomLengthString(16);
    const std::string successors = findSuccessors(rules, name);
    require(successors == lookUp(rules, name),
            "the successor text of the first rule keyed by the name");
    if (rules == builtInSwitchOrderRules()) {
        require(successors.empty() || successors.back() != ',',
                "a built-in successor text never ends in ','");
    }
    return input.ConsumeBool() ? successors : input.ConsumeRandomLengthString(40);
}

std::vector<std::string> piecesBetweenCommas(const std::string& text) {
    std::vector<std::string> pieces(1);
    for (char c : text) {
        if (c == ',')
            pieces.emplace_back();
        else
            pieces.back().push_back(c);
    }
    return pieces;
}

// An image path whose executable may be named in the successor text.
std::wstring imagePathFor(FuzzedDataProvider& input, const std::vector<std::string>& pieces) {
    std::wstring path = L"C:\\Apps\\";
    if (input.ConsumeBool()) {
        const bool capitals = input.ConsumeBool();  // the piece's file in capitals
        for (char c : pieces[input.ConsumeIntegralInRange<size_t>(0, pieces.size() - 1)]) {
            if (capitals && c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
            path.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
        }
        return path + L".exe";
    }
    return path + consumeUtf16(input, 300);
}

Desktop buildDesktop(FuzzedDataProvider& input, const std::vector<std::string>& pieces) {
    sim::reset();
    Desktop desktop;
    const int count = input.ConsumeIntegralInRange(0, 10);
    for (int i = 0; i < count; ++i) {
        sim::ProcessSpec process;
        process.imagePath = imagePathFor(input, pieces);
        process.openable = input.ConsumeProbability<double>() > 0.1;
        process.pathReadable = input.ConsumeProbability<double>() > 0.1;
        const HWND window = addWindowOfProcess(process);
        const bool windowGone = input.ConsumeProbability<double>() < 0.1;
        if (windowGone) sim::destroyWindow(window);
        desktop.names[window] = expectedExecutableName(process, windowGone);
        desktop.windows.push_back(window);
    }
    return desktop;
}

HWND pickHandle(FuzzedDataProvider& input, const Desktop& desktop) {
    if (desktop.windows.empty() || input.ConsumeProbability<double>() < 0.05) return nullptr;
    return desktop.windows[input.ConsumeIntegralInRange<size_t>(0, desktop.windows.size() - 1)];
}

// Entries may repeat a window, with its title or another, and carry any name.
std::vector<WindowEntry> buildWindowList(FuzzedDataProvider& input, const Desktop& desktop) {
    std::vector<WindowEntry> list;
    const int count = input.ConsumeIntegralInRange(0, 16);
    for (int i = 0; i < count; ++i) {
        WindowEntry entry;
        entry.handle = pickHandle(input, desktop);
        entry.title = !list.empty() && input.ConsumeBool() ? list.back().title
                                                           : input.ConsumeRandomLengthString(8);
        entry.name = input.ConsumeRandomLengthString(4);
        list.push_back(entry);
    }
    return list;
}

bool listed(const std::vector<WindowEntry>& list, const WindowEntry& entry) {
    return std::any_of(list.begin(), list.end(),
                       [&](const WindowEntry& other) { return sameEntry(other, entry); });
}

std::vector<WindowEntry> rank(const std::string& successors, const std::vector<WindowEntry>& list,
                              HWND foreground, const Desktop& desktop) {
    std::vector<WindowEntry> ranked;
    const auto nameOf = [&](HWND window) {
        const auto found = desktop.names.find(window);
        return found == desktop.names.end() ? std::string() : found->second;
    };
    for (const std::string& piece :
         successors.empty() ? std::vector<std::string>() : piecesBetweenCommas(successors)) {
        const auto match = std::find_if(list.begin(), list.end(), [&](const WindowEntry& entry) {
            return entry.handle != foreground &&
                   lowerAscii(nameOf(entry.handle)) == lowerAscii(piece);
        });
        if (match != list.end() && !listed(ranked, *match)) ranked.push_back(*match);
    }
    for (const WindowEntry& entry : list) {
        if (entry.handle != foreground && !listed(ranked, entry)) ranked.push_back(entry);
    }
    return ranked;
}

bool sameFields(const WindowEntry& a, const WindowEntry& b) {
    return a.handle == b.handle && a.title == b.title && a.name == b.name;
}

void checkRanking(FuzzedDataProvider& input, const std::string& successors) {
    const Desktop desktop = buildDesktop(input, piecesBetweenCommas(successors));
    const std::vector<WindowEntry> list = buildWindowList(input, desktop);
    const HWND foreground = pickHandle(input, desktop);
    CapturedOutput streams;
    std::vector<WindowEntry> candidates;
    rankCandidates(successors, list, foreground, candidates);
    const std::vector<WindowEntry> expected = rank(successors, list, foreground, desktop);
    require(std::equal(candidates.begin(), candidates.end(), expected.begin(), expected.end(),
                       sameFields),
            "the ranking follows the successor text, then the list");
    for (size_t i = 0; i < candidates.size(); ++i) {
        require(candidates[i].handle != foreground, "the foreground window is never a candidate");
        for (size_t j = i + 1; j < candidates.size(); ++j) {
            require(!sameEntry(candidates[i], candidates[j]), "no entry is a candidate twice");
        }
    }
    require(sim::openProcessHandles() == 0, "every process handle is closed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string successors = checkLookUp(input);
    checkRanking(input, successors);
    return 0;
}
