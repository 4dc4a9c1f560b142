// What the host tests and the fuzz targets share without gtest: capture of
// the two standard streams and the switch signals put back at rest.
#pragma once

#include <iostream>
#include <sstream>
#include <string>

// Swaps std::cout and std::cerr for string buffers for its lifetime.
class CapturedOutput {
public:
    CapturedOutput();
    ~CapturedOutput();
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;
    std::string out() const { return out_.str(); }
    std::string err() const { return err_.str(); }
    void clear();

private:
    std::ostringstream out_;
    std::ostringstream err_;
    std::streambuf* oldOut_;
    std::streambuf* oldErr_;
};

// Resets the switch signals to their initial values, and the product's other
// process-wide state that a fresh desktop would find anew (the System32
// functions it found).
void resetSwitchSignals();
