// The command refuses a bad trace before replaying anything, and replays the
// example trace that comes with it.
#include "bench/predict/comparison.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/desktop_test.h"

namespace {

struct CommandResult {
    int exitCode;
    std::string out;
    std::string err;
};

CommandResult runCommand(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "velmora_predict");
    std::ostringstream out;
    std::ostringstream err;
    const int exitCode =
        runPredictCommand(static_cast<int>(arguments.size()), arguments.data(), out, err);
    return {exitCode, out.str(), err.str()};
}

class PredictCommand : public DesktopTest {
protected:
    std::string writeTraceFile(const std::string& text) {
        path_ = ::testing::TempDir() + "predict_command_test.trace";
        std::ofstream(path_) << text;
        return path_;
    }
    void TearDown() override {
        if (!path_.empty()) std::remove(path_.c_str());
        DesktopTest::TearDown();
    }
    std::string path_;
};

TEST_F(PredictCommand, BadTraceLineStopsTheRunBeforeAnyResultIsPrinted) {
    const std::string path = writeTraceFile(
        "0 open w1 notepad Untitled - Notepad\n"
        "0 open w2 mspaint Untitled - Paint\n"
        "5 alt-tab w2 mspaint Untitled - Paint\n"
        "9 alt-tab w1 notepad Untitled - Notepad\n"
        "7 alt-tab w2 mspaint Untitled - Paint\n");
    const CommandResult result = runCommand({"--trace", path.c_str()});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(path + ":5: time goes backwards"), std::string::npos) << result.err;
}

TEST_F(PredictCommand, MissingTraceFileIsNamed) {
    const CommandResult result = runCommand({"--trace", "/nonexistent/day.trace"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("/nonexistent/day.trace: cannot be opened"), std::string::npos);
}

TEST_F(PredictCommand, UnknownOptionIsRefusedWithTheUsage) {
    const CommandResult result = runCommand({"--windows", "9"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("usage: velmora_predict"), std::string::npos);
}

TEST_F(PredictCommand, ReplaysTheExampleTraceAtEachGapBetweenTabs) {
    const std::string example = std::string(VELMORA_SOURCE_DIR) + "/bench/predict/example.trace";
    const CommandResult result = runCommand({"--trace", example.c_str()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    for (const char* row : {"gap 200 ms", "gap 280 ms", "gap 350 ms"}) {
        EXPECT_NE(result.out.find(row), std::string::npos) << result.out;
    }
}

}  // namespace
