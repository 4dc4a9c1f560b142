#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

void require(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "broken: %s\n", property);
    std::abort();
}

QuietStreams::QuietStreams()
    : oldOut_(std::cout.rdbuf(out_.rdbuf())), oldErr_(std::cerr.rdbuf(err_.rdbuf())) {}

QuietStreams::~QuietStreams() {
    std::cout.rdbuf(oldOut_);
    std::cerr.rdbuf(oldErr_);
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
