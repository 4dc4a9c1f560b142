// What every host test stands on: a fresh simulated desktop and the product's
// signals back at rest, plus capture of the two standard streams.
#pragma once

#include "platform/host/simulated_desktop.h"

#include <gtest/gtest.h>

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

// Base fixture: sim::reset() and the switch signals at rest before each test.
class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Resets the switch signals to their initial values.
void resetSwitchSignals();
