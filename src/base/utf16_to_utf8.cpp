// Titles are read wide and kept as UTF-8: every character has its own bytes,
// where the ANSI code page turns all it cannot show into the same '?'.
#include "base/utf16_to_utf8.h"

#include <cstdint>

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

bool isHighSurrogate(uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(uint32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void appendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

uint32_t unitAt(const wchar_t* units, size_t index) {
    return static_cast<uint32_t>(units[index]);
}

}  // namespace

std::string utf8FromUtf16(const wchar_t* units, size_t count, size_t maxUnits) {
    size_t end = count < maxUnits ? count : maxUnits;
    // A pair across the cut would leave its first half unpaired: it goes whole.
    if (end < count && end > 0 && isHighSurrogate(unitAt(units, end - 1)) &&
        isLowSurrogate(unitAt(units, end))) {
        --end;
    }
    std::string out;
    out.reserve(end);
    for (size_t i = 0; i < end; ++i) {
        const uint32_t unit = unitAt(units, i);
        if (isHighSurrogate(unit) && i + 1 < end && isLowSurrogate(unitAt(units, i + 1))) {
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(units, i + 1) - 0xDC00));
            ++i;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit) || unit > 0x10FFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}
