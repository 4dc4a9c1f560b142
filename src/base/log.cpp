#include "base/log.h"

#include <iostream>

namespace {

constexpr char kUnknownStamp[] = "UNKNOWN";
// Nineteen characters of "%Y-%m-%d %H:%M:%S" and the terminating zero.
constexpr std::size_t kStampBufferSize = 20;

// Local broken-down time; false when the conversion fails.
bool toLocalTime(std::time_t calendarTime, std::tm& local) {
#ifdef _WIN32
    return localtime_s(&local, &calendarTime) == 0;
#else
    return localtime_r(&calendarTime, &local) != nullptr;
#endif
}

}  // namespace

std::string logStamp(std::time_t calendarTime) {
    std::tm local{};
    if (!toLocalTime(calendarTime, local)) {
        return kUnknownStamp;
    }
    char buffer[kStampBufferSize] = {};
    // A year past 9999 does not fit: the formatter then writes nothing.
    if (std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local) == 0) {
        return kUnknownStamp;
    }
    return buffer;
}

void logMessage(std::string message, std::string level) {
    const std::string line = "[" + logStamp(std::time(nullptr)) + "] " + message;
    std::ostream& stream = level == "error" ? std::cerr : std::cout;
    stream << line << '\n';
    stream.flush();
}

void writeDiagnosticLine(std::ostream& stream, const char* text) {
    stream << text << '\n';
    stream.flush();
}
