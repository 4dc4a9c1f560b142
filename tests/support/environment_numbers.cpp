#include "support/environment_numbers.h"

#include <climits>
#include <cstdlib>

bool numberFromEnvironment(const char* name, unsigned long long& value) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return false;
    char* end = nullptr;
    value = std::strtoull(text, &end, 0);
    return end != text && *end == '\0';
}

long long positiveCountFromEnvironment(const char* name, long long fallback) {
    unsigned long long count = 0;
    const bool positive = numberFromEnvironment(name, count) && count > 0 && count <= LLONG_MAX;
    return positive ? static_cast<long long>(count) : fallback;
}
