// The shape of a stamped log line, for the tests of every layer that logs.
#pragma once

#include <regex>

// A line of the log: "[YYYY-MM-DD HH:MM:SS] message\n"; group 1 is the
// stamp, group 2 the message.
inline const std::regex kStampedLine(R"(\[(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})\] (.*)\n)");
