// A recorded trace is read whole before anything is replayed: a bad line
// stops the run with the file, the line and what is wrong.
#include "bench/predict/trace.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

const std::string kTwoWindows =
    "# time kind window application title\n"
    "0 open w1 notepad Untitled - Notepad\n"
    "0 open w2 code main.cpp - Visual Studio Code\n"
    "\n"
    "12.5 alt-tab w1 notepad Untitled - Notepad\n"
    "30 mouse w2 code main.cpp - Visual Studio Code\n"
    "31 close w1 notepad Untitled - Notepad\n";

struct BadTrace {
    const char* what;
    std::string text;
    int line;
    const char* complaint;
};

void PrintTo(const BadTrace& bad, std::ostream* out) {
    *out << bad.what;
}

const std::string kOpenTwo =
    "0 open w1 notepad Untitled - Notepad\n0 open w2 mspaint Untitled - Paint\n";

class BadTraceLine : public ::testing::TestWithParam<BadTrace> {};

TEST_P(BadTraceLine, StopsTheRunWithTheFileTheLineAndWhatIsWrong) {
    std::istringstream in(GetParam().text);
    Trace trace;
    TraceError error;
    ASSERT_FALSE(parseTrace(in, "day.trace", trace, error));
    EXPECT_EQ(error.line, GetParam().line);
    const std::string message = describe(error);
    EXPECT_EQ(message.rfind("day.trace:" + std::to_string(GetParam().line) + ": ", 0), 0u)
        << message;
    EXPECT_NE(message.find(GetParam().complaint), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadTraceLine,
    ::testing::Values(
        BadTrace{"title missing", kOpenTwo + "5 alt-tab w1 notepad\n", 3, "missing field: title"},
        BadTrace{"only a time", kOpenTwo + "5\n", 3, "missing field: kind of switch"},
        BadTrace{"window never opened", kOpenTwo + "5 alt-tab w9 notepad Untitled - Notepad\n", 3,
                 "unknown window w9"},
        BadTrace{
            "window already closed",
            kOpenTwo + "4 close w2 mspaint Untitled - Paint\n5 mouse w2 mspaint Untitled - Paint\n",
            4, "unknown window w2"},
        BadTrace{"window named with another application",
                 kOpenTwo + "5 alt-tab w2 notepad Untitled - Paint\n", 3, "was opened as mspaint"},
        BadTrace{
            "time going backwards",
            kOpenTwo +
                "9 alt-tab w1 notepad Untitled - Notepad\n8 alt-tab w2 mspaint Untitled - Paint\n",
            4, "time goes backwards"},
        BadTrace{"time that is no number",
                 kOpenTwo + "soon alt-tab w1 notepad Untitled - Notepad\n", 3,
                 "is not a number of seconds"},
        BadTrace{"unknown kind of switch", kOpenTwo + "5 keyboard w1 notepad Untitled - Notepad\n",
                 3, "unknown kind of switch \"keyboard\""},
        BadTrace{"a 1 MB line",
                 kOpenTwo + "5 alt-tab w1 notepad " + std::string(1 << 20, 'x') + "\n", 3,
                 "longer than 4096 bytes"},
        BadTrace{"a window opened twice", kOpenTwo + "1 open w1 notepad Untitled - Notepad\n", 3,
                 "already open"},
        BadTrace{"a window named by the title it had before it was retitled",
                 kOpenTwo + "2 retitle w1 notepad (1) Untitled - Notepad\n"
                            "5 alt-tab w1 notepad Untitled - Notepad\n",
                 4, "is titled \"(1) Untitled - Notepad\", not \"Untitled - Notepad\""},
        BadTrace{"a retitle without its new title", kOpenTwo + "2 retitle w1 notepad\n", 3,
                 "missing field: title"},
        BadTrace{"a window retitled before it opened",
                 kOpenTwo + "2 retitle w3 notepad (1) Untitled - Notepad\n", 3,
                 "unknown window w3"}));

TEST(TraceParser, ReadsWindowsSwitchesAndClosesWithTitlesThatHoldSpaces) {
    std::istringstream in(kTwoWindows);
    Trace trace;
    TraceError error;
    ASSERT_TRUE(parseTrace(in, "day.trace", trace, error)) << describe(error);
    ASSERT_EQ(trace.windows.size(), 2u);
    EXPECT_EQ(trace.windows[1].app, "code");
    EXPECT_EQ(trace.windows[1].title, "main.cpp - Visual Studio Code");
    ASSERT_EQ(trace.events.size(), 5u);
    EXPECT_EQ(trace.events[2].kind, EventKind::AltTab);
    EXPECT_EQ(trace.events[2].timeNs, 12'500'000'000);
    EXPECT_EQ(trace.events[3].kind, EventKind::Mouse);
    EXPECT_EQ(trace.events[3].window, 1);
    EXPECT_EQ(trace.events[4].kind, EventKind::Close);
}

// A window that counts in its title ("(3) Inbox") is named by the title it
// has at each line; the window keeps the title it opened with.
TEST(TraceParser, ReadsRetitlesAndNamesTheWindowByItsTitleOfTheMoment) {
    std::istringstream in(kOpenTwo +
                          "2 retitle w1 notepad (1) Untitled - Notepad\n"
                          "3 alt-tab w1 notepad (1) Untitled - Notepad\n"
                          "4 retitle w1 notepad (2) Untitled - Notepad\n"
                          "5 close w1 notepad (2) Untitled - Notepad\n"
                          "6 open w1 notepad Untitled - Notepad\n");
    Trace trace;
    TraceError error;
    ASSERT_TRUE(parseTrace(in, "day.trace", trace, error)) << describe(error);
    ASSERT_EQ(trace.events.size(), 7u);
    EXPECT_EQ(trace.events[2].kind, EventKind::Retitle);
    EXPECT_EQ(trace.events[2].window, 0);
    EXPECT_EQ(trace.events[2].title, "(1) Untitled - Notepad");
    EXPECT_EQ(trace.events[4].title, "(2) Untitled - Notepad");
    EXPECT_EQ(trace.windows[0].title, "Untitled - Notepad");
    EXPECT_EQ(trace.events[6].window, 2) << "a name opened again is a new window";
}

TEST(TraceParser, RefusesATraceWithNothingToReplay) {
    std::istringstream in(kOpenTwo);
    Trace trace;
    TraceError error;
    EXPECT_FALSE(parseTrace(in, "empty.trace", trace, error));
    EXPECT_NE(describe(error).find("nothing to replay"), std::string::npos);
}

TEST(TraceParser, ReadsBackWhatItWrites) {
    std::istringstream in(kTwoWindows + "32 retitle w2 code (1) main.cpp - Visual Studio Code\n" +
                          "33 alt-tab w2 code (1) main.cpp - Visual Studio Code\n");
    Trace trace;
    TraceError error;
    ASSERT_TRUE(parseTrace(in, "day.trace", trace, error));
    std::ostringstream written;
    writeTrace(written, trace);
    EXPECT_NE(written.str().find("retitle w2 code (1) main.cpp"), std::string::npos);
    EXPECT_NE(written.str().find("alt-tab w2 code (1) main.cpp"), std::string::npos);
    std::istringstream again(written.str());
    Trace reread;
    ASSERT_TRUE(parseTrace(again, "again.trace", reread, error)) << describe(error);
    std::ostringstream rewritten;
    writeTrace(rewritten, reread);
    EXPECT_EQ(rewritten.str(), written.str());
}

}  // namespace
