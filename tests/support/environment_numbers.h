// Sizes and seeds of the long-running tests, read from the environment that
// ctest runs them in.
#pragma once

// The variable's whole text as a number (decimal, 0x... hex, 0... octal);
// false when it is unset, empty or has anything after the number.
bool numberFromEnvironment(const char* name, unsigned long long& value);

// The variable as a count above zero, or the fallback when it is not one.
long long positiveCountFromEnvironment(const char* name, long long fallback);
