#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "windows/executable_name.h"

void require(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "broken: %s\n", property);
    std::abort();
}

std::wstring utf16FromBytes(const uint8_t* bytes, size_t size) {
    std::wstring units;
    for (size_t i = 0; i + 1 < size; i += 2) {
        units.push_back(static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    return units;
}

std::wstring consumeUtf16(FuzzedDataProvider& input, size_t mostUnits) {
    const size_t units = input.ConsumeIntegralInRange<size_t>(0, mostUnits);
    const std::vector<uint8_t> bytes = input.ConsumeBytes<uint8_t>(units * 2);
    return utf16FromBytes(bytes.data(), bytes.size());
}

HWND addWindowOfProcess(const sim::ProcessSpec& process) {
    sim::WindowSpec desc;
    desc.title = L"Window";
    desc.processId = sim::addProcess(process);
    return sim::addWindow(desc);
}

bool imagePathReadable(const sim::ProcessSpec& process) {
    return process.pathReadable && process.imagePath.size() < MAX_PATH;
}

std::string expectedExecutableName(const sim::ProcessSpec& process, bool windowGone) {
    if (windowGone || !process.openable || !imagePathReadable(process)) return std::string();
    return baseNameOfPath(narrowToLowBytes(process.imagePath.c_str()));
}
