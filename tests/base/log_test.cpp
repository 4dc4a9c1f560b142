#include "base/log.h"

#include <cstdlib>
#include <ctime>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/log_lines.h"
#include "support/desktop_test.h"

namespace {

// Sets the local time zone for one test and puts the old one back after.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            hadOld_ = true;
            old_ = old;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (hadOld_) {
            setenv("TZ", old_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    bool hadOld_ = false;
    std::string old_;
};

// A stream buffer that remembers what it held at each flush.
class FlushRecorder : public std::stringbuf {
public:
    std::vector<std::string> flushed;

protected:
    int sync() override {
        flushed.push_back(str());
        return 0;
    }
};

// Swaps a stream's buffer for a FlushRecorder for its lifetime.
class RecordedStream {
public:
    explicit RecordedStream(std::ostream& stream)
        : stream_(stream), old_(stream.rdbuf(&recorder_)) {}
    ~RecordedStream() { stream_.rdbuf(old_); }
    RecordedStream(const RecordedStream&) = delete;
    RecordedStream& operator=(const RecordedStream&) = delete;
    const std::vector<std::string>& flushed() const { return recorder_.flushed; }
    std::string text() const { return recorder_.str(); }

private:
    FlushRecorder recorder_;
    std::ostream& stream_;
    std::streambuf* old_;
};

struct StampCase {
    const char* zone;
    std::time_t time;
    const char* stamp;
};

}  // namespace

TEST(LogStamp, ShowsLocalDateAndTime_InTheZoneOfTheMachine) {
    const StampCase cases[] = {
        {"UTC0", 0, "1970-01-01 00:00:00"},
        {"UTC0", 1700000000, "2023-11-14 22:13:20"},
        {"EET-2", 0, "1970-01-01 02:00:00"},            // two hours east of UTC
        {"EST5", 1700000000, "2023-11-14 17:13:20"},    // five hours west
        {"UTC0", 253402300799, "9999-12-31 23:59:59"},  // the last second that fits
    };
    for (const StampCase& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.time));
        const ScopedTimeZone zone(c.zone);
        EXPECT_EQ(logStamp(c.time), c.stamp);
    }
}

TEST(LogStamp, IsUnknown_WhenLocalTimeCannotBeHad) {
    // No broken-down time can hold a year this far away.
    EXPECT_EQ(logStamp(std::numeric_limits<std::time_t>::max()), "UNKNOWN");
}

TEST(LogStamp, IsUnknown_WhenTheFormatWritesNothing) {
    // Year 10000 needs 20 characters, one more than the stamp's buffer holds.
    const ScopedTimeZone zone("UTC0");
    EXPECT_EQ(logStamp(253402300800 + 180 * 86400), "UNKNOWN");
}

class LogMessageTest : public DesktopTest {};

TEST_F(LogMessageTest, WritesStampedLine_WithTheCurrentLocalTime) {
    CapturedOutput output;
    const std::string before = logStamp(std::time(nullptr));
    logMessage("Another instance of this program is already running.", "");
    const std::string after = logStamp(std::time(nullptr));

    std::smatch line;
    const std::string out = output.out();
    ASSERT_TRUE(std::regex_match(out, line, kStampedLine)) << out;
    EXPECT_GE(line[1].str(), before);
    EXPECT_LE(line[1].str(), after);
    EXPECT_EQ(line[2].str(), "Another instance of this program is already running.");
    EXPECT_EQ(output.err(), "");
}

TEST_F(LogMessageTest, EmptyMessage_LeavesStampAndSpaceOnly) {
    CapturedOutput output;
    logMessage("", "");
    std::smatch line;
    const std::string out = output.out();
    ASSERT_TRUE(std::regex_match(out, line, kStampedLine)) << out;
    EXPECT_EQ(line[2].str(), "");
    EXPECT_EQ(out.substr(out.size() - 3), "] \n");
}

TEST_F(LogMessageTest, OnlyTheExactLevelError_GoesToStandardError) {
    struct LevelCase {
        const char* level;
        bool toStandardError;
    };
    const LevelCase cases[] = {
        {"error", true}, {"", false},       {"Error", false},  {"ERROR", false},
        {"info", false}, {" error", false}, {"error ", false}, {"errors", false},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(std::string("level \"") + c.level + "\"");
        CapturedOutput output;
        logMessage("CreateMutex failed. Error: 5", c.level);
        const std::string written = c.toStandardError ? output.err() : output.out();
        const std::string silent = c.toStandardError ? output.out() : output.err();
        EXPECT_TRUE(std::regex_match(written, kStampedLine)) << written;
        EXPECT_NE(written.find("] CreateMutex failed. Error: 5\n"), std::string::npos) << written;
        EXPECT_EQ(silent, "");
    }
}

TEST_F(LogMessageTest, EachLine_IsFlushedAtOnce) {
    for (std::ostream* stream : {&std::cout, &std::cerr}) {
        SCOPED_TRACE(stream == &std::cout ? "standard output" : "standard error");
        const RecordedStream recorded(*stream);
        logMessage("first", stream == &std::cerr ? "error" : "");
        ASSERT_FALSE(recorded.flushed().empty());
        EXPECT_EQ(recorded.flushed().back(), recorded.text());
        EXPECT_EQ(recorded.text().back(), '\n');
    }
}

TEST_F(LogMessageTest, DiagnosticLine_HasNoStamp_AndIsFlushed) {
    const RecordedStream recorded(std::cout);
    writeDiagnosticLine(std::cout, "The window is on the current virtual desktop.");
    EXPECT_EQ(recorded.text(), "The window is on the current virtual desktop.\n");
    ASSERT_FALSE(recorded.flushed().empty());
    EXPECT_EQ(recorded.flushed().back(), recorded.text());
}
