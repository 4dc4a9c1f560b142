// velmora_contract.exe: the contract cases on a real system (Windows, or
// Wine, which it recognises). One line per case, its verdict and its name;
// for a disagreement, what Windows answers and what this system answered.
// Ends with the counts; the exit code is 1 when any case disagrees.
// Usage: velmora_contract.exe [TEXT...]  (only the cases whose name holds one TEXT)
#include "contract/contract.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string narrow(const wchar_t* text) {
    std::string out;
    for (; *text; ++text)
        out += static_cast<unsigned>(*text) < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

bool chosen(const std::string& name, const std::vector<std::string>& only) {
    if (only.empty()) return true;
    for (const std::string& text : only) {
        if (name.find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) only.push_back(narrow(argv[i]));
    int counts[4] = {};
    ULONGLONG started = GetTickCount64();
    std::printf("contract cases on %s\n", world::sideName());
    for (const ContractCase& contractCase : contractCases()) {
        if (!chosen(contractCase.name, only)) continue;
        world::reset();
        std::string observed = contractCase.run();
        Verdict verdict = judge(contractCase, observed, world::side());
        ++counts[static_cast<int>(verdict)];
        std::printf("%-20s %s\n", verdictText(verdict), contractCase.name.c_str());
        if (verdict == Verdict::Disagree) {
            std::printf("    Windows answers: %s\n", contractCase.windows.c_str());
            if (!contractCase.wine.empty())
                std::printf("    Wine is known to answer: %s\n", contractCase.wine.c_str());
            std::printf("    this system:     %s\n", observed.c_str());
        } else if (verdict == Verdict::WineDiffers) {
            std::printf("    Windows answers: %s\n", contractCase.windows.c_str());
        } else if (verdict == Verdict::NotApplicable) {
            std::printf("    %s\n", observed.c_str());
        }
        std::fflush(stdout);
    }
    world::reset();
    int total = counts[0] + counts[1] + counts[2] + counts[3];
    std::printf(
        "contract: %d cases on %s in %.1f s: %d agree, %d Wine differs (known), "
        "%d not applicable, %d DISAGREE\n",
        total, world::sideName(), (GetTickCount64() - started) / 1000.0, counts[0], counts[1],
        counts[2], counts[3]);
    std::printf("contract: %d passed, %d failed\n", total - counts[3], counts[3]);
    return counts[3] == 0 ? 0 : 1;
}
