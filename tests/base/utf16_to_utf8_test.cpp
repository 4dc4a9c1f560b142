// Titles are read as UTF-16 and kept as UTF-8: every character keeps bytes of
// its own, so titles that differ only outside the ANSI code page stay apart.
#include "base/utf16_to_utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

constexpr size_t kNoCut = 1000;

struct Utf8Case {
    const char* name;
    std::wstring units;  // UTF-16 units, one per wchar_t whatever its width
    size_t maxUnits;
    const char* utf8;
};

void PrintTo(const Utf8Case& row, std::ostream* out) {
    *out << row.name;
}

std::string hexOf(const std::string& bytes) {
    std::string out;
    char byte[4];
    for (unsigned char value : bytes) {
        std::snprintf(byte, sizeof byte, "%02x ", value);
        out += byte;
    }
    return out;
}

// The units of the emoji U+1F600 and of the musical G clef U+1D11E.
const std::wstring kGrinning{wchar_t(0xD83D), wchar_t(0xDE00)};
const std::wstring kClef{wchar_t(0xD834), wchar_t(0xDD1E)};
const std::wstring kLoneHigh{wchar_t(0xD800)};
const std::wstring kLoneLow{wchar_t(0xDC00)};

const Utf8Case kCases[] = {
    {"empty", L"", kNoCut, ""},
    {"ascii", L"Untitled - Notepad", kNoCut, "Untitled - Notepad"},
    {"latin1", L"Caf\u00e9 \u00fc\u00df", kNoCut, u8"Caf\u00e9 \u00fc\u00df"},
    {"code_page_1252_own_characters", L"\u2014 \u20ac \u2122", kNoCut, u8"\u2014 \u20ac \u2122"},
    {"cyrillic", L"\u0411\u044e\u0434\u0436\u0435\u0442 - Doc", kNoCut,
     u8"\u0411\u044e\u0434\u0436\u0435\u0442 - Doc"},
    {"cjk", L"\u5831\u544a\u66f8 - Doc", kNoCut, u8"\u5831\u544a\u66f8 - Doc"},
    {"emoji_pair", L"a" + kGrinning + L"b", kNoCut,
     "a\xF0\x9F\x98\x80"
     "b"},
    {"two_pairs_in_a_row", kClef + kGrinning, kNoCut, "\xF0\x9D\x84\x9E\xF0\x9F\x98\x80"},
    {"lone_high_surrogate", L"x" + kLoneHigh + L"y", kNoCut, "x\xEF\xBF\xBDy"},
    {"lone_low_surrogate", L"x" + kLoneLow + L"y", kNoCut, "x\xEF\xBF\xBDy"},
    {"high_surrogate_at_the_end", L"x" + kLoneHigh, kNoCut, "x\xEF\xBF\xBD"},
    {"pair_reversed", L"x" + kLoneLow + kLoneHigh, kNoCut, "x\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"two_highs_then_a_low", kLoneHigh + kGrinning, kNoCut, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    {"replacement_character_itself", L"\ufffd", kNoCut, "\xEF\xBF\xBD"},
    {"last_of_the_basic_plane", L"\uffff", kNoCut, "\xEF\xBF\xBF"},
    {"cut_between_characters", L"abcdef", 4, "abcd"},
    {"cut_at_zero", L"abc", 0, ""},
    {"cut_longer_than_the_text", L"abc", 255, "abc"},
    {"cut_after_a_whole_pair", L"ab" + kGrinning + L"c", 4, "ab\xF0\x9F\x98\x80"},
    {"cut_inside_a_pair_leaves_it_out", L"abc" + kGrinning, 4, "abc"},
    {"cut_inside_a_pair_at_one", kGrinning, 1, ""},
    {"cut_after_a_lone_high_surrogate", L"abc" + kLoneHigh + L"d", 4, "abc\xEF\xBF\xBD"},
    {"cut_cyrillic_counts_units_not_bytes", L"\u0411\u044e\u0434\u0436", 2, u8"\u0411\u044e"},
};

class Utf8FromUtf16Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8FromUtf16Test, TitleBecomesTheSameCharactersInUtf8) {
    const Utf8Case& row = GetParam();
    const std::string kept = utf8FromUtf16(row.units.data(), row.units.size(), row.maxUnits);
    EXPECT_EQ(hexOf(kept), hexOf(row.utf8));
}

INSTANTIATE_TEST_SUITE_P(Titles, Utf8FromUtf16Test, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Utf8Case>& info) {
                             return std::string(info.param.name);
                         });

// On the host wchar_t holds 32 bits, so a test may hand a character whole;
// Windows never can. It reads as the character, or U+FFFD past the last.
TEST(Utf8TitleTest, UnitBeyondUtf16_IsTheCharacterOrTheReplacement) {
    const std::wstring whole{wchar_t(0x1F600), wchar_t(0x110000)};
    EXPECT_EQ(hexOf(utf8FromUtf16(whole.data(), whole.size(), kNoCut)),
              hexOf("\xF0\x9F\x98\x80\xEF\xBF\xBD"));
}

TEST(Utf8TitleTest, TitlesDifferingOnlyOutsideTheCodePage_StayApart) {
    const std::wstring budget = L"\u0411\u044e\u0434\u0436\u0435\u0442 - Doc";
    const std::wstring expenses = L"\u0420\u0430\u0441\u0445\u043e\u0434 - Doc";
    EXPECT_NE(utf8FromUtf16(budget.data(), budget.size(), 255),
              utf8FromUtf16(expenses.data(), expenses.size(), 255));
}

}  // namespace
