#include "bench/predict/trace.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>

namespace {

struct KindName {
    EventKind kind;
    const char* name;
};
constexpr KindName kKindNames[] = {{EventKind::Open, "open"},
                                   {EventKind::Close, "close"},
                                   {EventKind::AltTab, "alt-tab"},
                                   {EventKind::Mouse, "mouse"},
                                   {EventKind::Retitle, "retitle"}};

const char* nameOf(EventKind kind) {
    for (const KindName& entry : kKindNames) {
        if (entry.kind == kind) return entry.name;
    }
    return "?";
}

bool kindNamed(const std::string& name, EventKind& kind) {
    for (const KindName& entry : kKindNames) {
        if (name == entry.name) {
            kind = entry.kind;
            return true;
        }
    }
    return false;
}

// The next word of the line, spaces before it skipped; empty at the end.
std::string nextWord(const std::string& line, size_t& at) {
    while (at < line.size() && line[at] == ' ') ++at;
    const size_t start = at;
    while (at < line.size() && line[at] != ' ') ++at;
    return line.substr(start, at - start);
}

bool secondsToNs(const std::string& text, int64_t& ns) {
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !std::isfinite(seconds) || seconds < 0 ||
        seconds > 1e9) {
        return false;
    }
    ns = static_cast<int64_t>(std::llround(seconds * 1e9));
    return true;
}

// What the parser knows while it reads: windows by name, which are open,
// and the title each open window has now.
struct Reader {
    Trace& trace;
    std::map<std::string, int> openByName;
    std::map<int, std::string> titleNow;
    int64_t lastTime = 0;
};

struct Fields {
    std::string time, kind, window, app, title;
};

// "" when the fields are all there, else the name of the first one missing.
std::string splitFields(const std::string& line, Fields& fields) {
    size_t at = 0;
    fields.time = nextWord(line, at);
    fields.kind = nextWord(line, at);
    fields.window = nextWord(line, at);
    fields.app = nextWord(line, at);
    while (at < line.size() && line[at] == ' ') ++at;
    fields.title = line.substr(at);
    if (fields.kind.empty()) return "kind of switch";
    if (fields.window.empty()) return "window";
    if (fields.app.empty()) return "application";
    if (fields.title.empty()) return "title";
    return "";
}

std::string inQuotes(const std::string& text) {
    return "\"" + text + "\"";
}

// The window the event names, checked against what the trace said of it before.
std::string resolveWindow(Reader& reader, const Fields& fields, EventKind kind, int& index) {
    auto open = reader.openByName.find(fields.window);
    if (kind == EventKind::Open) {
        if (open != reader.openByName.end()) {
            return "window " + fields.window + " is already open";
        }
        reader.trace.windows.push_back({fields.window, fields.app, fields.title});
        index = static_cast<int>(reader.trace.windows.size()) - 1;
        reader.openByName[fields.window] = index;
        reader.titleNow[index] = fields.title;
        return "";
    }
    if (open == reader.openByName.end()) {
        return "unknown window " + fields.window + ": no earlier open line brings it in";
    }
    const TraceWindow& known = reader.trace.windows[open->second];
    std::string& title = reader.titleNow[open->second];
    if (known.app != fields.app) {
        return "window " + fields.window + " was opened as " + known.app + ", not " + fields.app;
    }
    if (kind != EventKind::Retitle && title != fields.title) {
        return "window " + fields.window + " is titled " + inQuotes(title) + ", not " +
               inQuotes(fields.title);
    }
    index = open->second;
    if (kind == EventKind::Retitle) title = fields.title;
    if (kind == EventKind::Close) reader.openByName.erase(open);
    return "";
}

// "" for a good line (and its event appended), else what is wrong with it.
std::string readLine(Reader& reader, const std::string& line) {
    Fields fields;
    const std::string missing = splitFields(line, fields);
    if (!missing.empty()) return "missing field: " + missing;
    TraceEvent event;
    if (!secondsToNs(fields.time, event.timeNs)) {
        return "time " + inQuotes(fields.time) + " is not a number of seconds";
    }
    if (event.timeNs < reader.lastTime) {
        std::ostringstream text;
        text << "time goes backwards: " << fields.time << " s after " << reader.lastTime / 1e9
             << " s";
        return text.str();
    }
    if (!kindNamed(fields.kind, event.kind)) {
        return "unknown kind of switch " + inQuotes(fields.kind) +
               " (open, close, alt-tab, mouse or retitle)";
    }
    const std::string wrong = resolveWindow(reader, fields, event.kind, event.window);
    if (!wrong.empty()) return wrong;
    if (event.kind == EventKind::Retitle) event.title = fields.title;
    reader.lastTime = event.timeNs;
    reader.trace.events.push_back(event);
    return "";
}

bool blankOrComment(const std::string& line) {
    const size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos || line[first] == '#';
}

}  // namespace

std::string describe(const TraceError& error) {
    if (error.line == 0) return error.file + ": " + error.what;
    return error.file + ":" + std::to_string(error.line) + ": " + error.what;
}

bool parseTrace(std::istream& in, const std::string& fileName, Trace& trace, TraceError& error) {
    trace = Trace{};
    Reader reader{trace, {}, {}, 0};
    std::string line;
    int number = 0;
    bool anySwitch = false;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string wrong;
        if (line.size() > kLongestTraceLine) {
            wrong = "line is longer than " + std::to_string(kLongestTraceLine) + " bytes";
        } else if (!blankOrComment(line)) {
            wrong = readLine(reader, line);
        }
        if (!wrong.empty()) {
            error = {fileName, number, wrong};
            return false;
        }
        if (!trace.events.empty()) {
            const EventKind kind = trace.events.back().kind;
            anySwitch = anySwitch || kind == EventKind::AltTab || kind == EventKind::Mouse;
        }
    }
    if (!anySwitch) {
        error = {fileName, 0, "no alt-tab or mouse line: nothing to replay"};
        return false;
    }
    return true;
}

bool readTraceFile(const std::string& path, Trace& trace, TraceError& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = {path, 0, "cannot be opened"};
        return false;
    }
    return parseTrace(in, path, trace, error);
}

void writeTrace(std::ostream& out, const Trace& trace) {
    std::map<int, std::string> titleNow;
    for (const TraceEvent& event : trace.events) {
        const TraceWindow& window = trace.windows[event.window];
        std::string& title = titleNow[event.window];
        if (event.kind == EventKind::Open || title.empty()) title = window.title;
        if (event.kind == EventKind::Retitle) title = event.title;
        out << std::fixed << std::setprecision(3) << event.timeNs / 1e9 << ' ' << nameOf(event.kind)
            << ' ' << window.name << ' ' << window.app << ' ' << title << '\n';
    }
}
