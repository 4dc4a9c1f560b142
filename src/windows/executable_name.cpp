#include "windows/executable_name.h"

#include <iostream>

#include "base/log.h"
#include "platform/handle_closer.h"

namespace {

constexpr DWORD kPathCapacity = MAX_PATH;

// Only A-Z fold, whatever the locale: a high byte left by the narrowing, or a
// letter outside ASCII, is compared as it is.
template <typename Unit>
Unit foldAsciiLetter(Unit unit) {
    return unit >= Unit('A') && unit <= Unit('Z') ? Unit(unit - Unit('A') + Unit('a')) : unit;
}

template <typename Unit>
bool sameFoldedText(std::basic_string_view<Unit> a, std::basic_string_view<Unit> b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (foldAsciiLetter(a[i]) != foldAsciiLetter(b[i])) return false;
    }
    return true;
}

}  // namespace

// No cache: the name is worked out afresh at every call.
std::string executableName(HWND window) {
    DWORD processId = 0;
    if (GetWindowThreadProcessId(window, &processId) == 0) return std::string();
    // The limited query is all that the path needs, and the one right that an
    // elevated or protected process still grants a program of ordinary
    // integrity: asking for more would leave its windows without a name.
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr) return std::string();
    const HandleCloser closer{process};

    wchar_t path[kPathCapacity];
    DWORD size = kPathCapacity;
    if (!QueryFullProcessImageNameW(process, 0, path, &size)) {
        writeDiagnosticLine(std::cerr, "Error getting executable path.");
        return std::string();
    }
    path[size < kPathCapacity ? size : kPathCapacity - 1] = L'\0';
    return baseNameOfPath(narrowToLowBytes(path));
}

// No code-page conversion: the rules name executables by these bytes.
std::string narrowToLowBytes(const wchar_t* text) {
    std::string narrow;
    for (; *text != L'\0'; ++text) {
        narrow.push_back(static_cast<char>(static_cast<unsigned char>(*text & 0xFF)));
    }
    return narrow;
}

std::string baseNameOfPath(const std::string& narrowPath) {
    const std::string::size_type separator = narrowPath.find_last_of("/\\");
    const std::string fileName =
        separator == std::string::npos ? narrowPath : narrowPath.substr(separator + 1);
    return fileName.substr(0, fileName.find('.'));
}

// Windows file names ignore letter case: Notepad.exe is notepad.exe.
bool sameExecutableName(std::string_view a, std::string_view b) {
    return sameFoldedText(a, b);
}

bool sameExecutableName(std::wstring_view a, std::wstring_view b) {
    return sameFoldedText(a, b);
}
