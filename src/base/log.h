#pragma once

#include <ctime>
#include <ostream>
#include <string>

// "[" + stamp + "] " + message, a line end and a flush; standard error when
// the level is exactly "error", standard output otherwise.
void logMessage(std::string message, std::string level);

// The local time as "%Y-%m-%d %H:%M:%S", or "UNKNOWN" when it cannot be had.
std::string logStamp(std::time_t calendarTime);

// An unstamped diagnostic line: the text, a line end and a flush.
void writeDiagnosticLine(std::ostream& stream, const char* text);
