// Executable names over arbitrary UTF-16 paths. The narrowing keeps the low
// byte of every code unit; the cut keeps what lies after the last '/' or '\'
// and before the first '.'; a window whose process has that image path gets
// that name, or the empty name (with the error line when the path cannot be
// read), and the process handle is closed whatever happened. Two names are
// the same name when they are equal with their ASCII letters folded.
//
// Input: one byte of faults (1: the process cannot be opened, 2: its path
// cannot be read, 4: the window is gone), then the path, two bytes a unit.
#include "fuzz_support.h"
#include "platform/host/simulated_desktop.h"
#include "windows/executable_name.h"

namespace {

constexpr uint8_t kCannotOpen = 1;
constexpr uint8_t kCannotRead = 2;
constexpr uint8_t kWindowGone = 4;

void checkNarrowing(const std::wstring& path) {
    const std::wstring text = path.substr(0, path.find(L'\0'));
    const std::string narrow = narrowToLowBytes(path.c_str());
    require(narrow.size() == text.size(), "one byte for every code unit before the first NUL");
    for (size_t i = 0; i < text.size(); ++i) {
        require(static_cast<unsigned char>(narrow[i]) == (static_cast<unsigned>(text[i]) & 0xFF),
                "every byte is the low 8 bits of its code unit");
    }
}

void checkCut(const std::string& narrow) {
    const std::string name = baseNameOfPath(narrow);
    require(name.find_first_of("/\\.") == std::string::npos,
            "a name holds no separator and no dot");
    const size_t separator = narrow.find_last_of("/\\");
    const size_t start = separator == std::string::npos ? 0 : separator + 1;
    require(narrow.compare(start, name.size(), name) == 0,
            "the name starts right after the last separator");
    const size_t end = start + name.size();
    require(end == narrow.size() || narrow[end] == '.',
            "the name ends at the first dot or at the end");
}

template <typename Text>
Text lowerAscii(Text text) {
    for (auto& unit : text) {
        if (unit >= 'A' && unit <= 'Z') unit = static_cast<typename Text::value_type>(unit + 32);
    }
    return text;
}

// Two names are the same when they are equal once A-Z are read as a-z; any
// other byte or unit, a high one or a NUL, compares as it is.
void checkSameName(const std::wstring& path) {
    const std::string narrow = narrowToLowBytes(path.c_str());
    const size_t half = narrow.size() / 2;
    const std::string first = narrow.substr(0, half);
    const std::string second = narrow.substr(half);
    require(sameExecutableName(first, second) == (lowerAscii(first) == lowerAscii(second)),
            "names are the same exactly when they are equal with ASCII letters folded");
    require(sameExecutableName(narrow, lowerAscii(narrow)), "a name is the same in lower case");
    require(sameExecutableName(path, lowerAscii(path)), "a file name is the same in lower case");
    const std::wstring widePrefix = path.substr(0, path.size() / 2);
    require(sameExecutableName(path, widePrefix) == (path.size() == widePrefix.size()),
            "a name is never the same as a shorter part of it");
}

void checkWindowOfProcess(uint8_t faults, const std::wstring& path) {
    sim::reset();
    sim::ProcessSpec process;
    process.imagePath = path;
    process.openable = (faults & kCannotOpen) == 0;
    process.pathReadable = (faults & kCannotRead) == 0;
    const HWND window = addWindowOfProcess(process);
    const bool windowGone = (faults & kWindowGone) != 0;
    if (windowGone) sim::destroyWindow(window);

    CapturedOutput streams;
    const std::string name = executableName(window);
    require(name == expectedExecutableName(process, windowGone),
            "the name is the cut of the narrowed image path, or empty when it cannot be read");
    const bool unreadable = process.openable && !windowGone && !imagePathReadable(process);
    require(streams.err() == (unreadable ? "Error getting executable path.\n" : ""),
            "the error line comes exactly when the path cannot be read");
    require(sim::openProcessHandles() == 0, "the process handle is closed on every path");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::wstring path = utf16FromBytes(data + 1, size - 1);
    checkNarrowing(path);
    checkCut(narrowToLowBytes(path.c_str()));
    checkSameName(path);
    checkWindowOfProcess(data[0], path);
    return 0;
}
