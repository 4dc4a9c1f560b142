#pragma once

#include <cstddef>
#include <string>

// UTF-8 of at most maxUnits UTF-16 units: a surrogate pair the cut would split
// is left out whole, and an unpaired surrogate becomes U+FFFD. (A unit above
// 0xFFFF, possible only where wchar_t is wider than 16 bits, is taken as the
// character it names when it is one.)
std::string utf8FromUtf16(const wchar_t* units, size_t count, size_t maxUnits);
