#include "windows/executable_name.h"

#include <ostream>
#include <string>

#include "support/desktop_test.h"

namespace {

struct PathCase {
    const char* name;
    std::wstring imagePath;
    std::string executable;
};

const PathCase kPathCases[] = {
    {"System32Notepad", L"C:\\Windows\\System32\\notepad.exe", "notepad"},
    {"WindowsExplorer", L"C:\\Windows\\explorer.exe", "explorer"},
    {"ForwardSlashes", L"C:/tools/app.exe", "app"},
    {"MixedSeparators_BackslashLast", L"C:/tools/bin\\app.exe", "app"},
    {"MixedSeparators_SlashLast", L"C:\\tools\\bin/app.exe", "app"},
    {"CutAtTheFirstDot", L"C:\\Apps\\my.tool.exe", "my"},
    {"DotsInTheFolderDoNotCount", L"C:\\My.Apps\\v1.2\\tool.exe", "tool"},
    {"LeadingDot_GivesEmptyName", L"C:\\Apps\\.hidden.exe", ""},
    {"NoDot", L"C:\\Apps\\tool", "tool"},
    {"NoFolder", L"tool.exe", "tool"},
    {"LetterCaseKept", L"C:\\Apps\\NOTEPAD.EXE", "NOTEPAD"},
    {"LatinSmallEWithAcute_KeepsItsLowByte", L"C:\\Apps\\caf\u00E9.exe", "caf\xE9"},
    {"CyrillicZhe_KeepsItsLowByte", L"C:\\Apps\\\u0416ournal.exe", "\x16ournal"},
    {"IWithOgonek_NarrowsToADot", L"C:\\Apps\\tool\u012Ename.exe", "tool"},
    {"SCircumflex_NarrowsToABackslash", L"C:\\Apps\\ab\u015Ccd.exe", "cd"},
    {"SurrogatePair_GivesTwoBytes", L"C:\\Apps\\\xD83D\xDCDDnotes.exe", "\x3D\xDDnotes"},
    {"LongestPathThatFits", L"C:\\" + std::wstring(248, L'd') + L"\\app.exe", "app"},
};

// Failures name the case rather than dump its bytes.
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

class ExecutableNameOfPath : public DesktopTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(ExecutableNameOfPath, IsTheFileNameBeforeItsFirstDot) {
    ASSERT_LT(GetParam().imagePath.size(), 260u);
    HWND window = sim::addAppWindow(L"Window", GetParam().imagePath);
    CapturedOutput output;

    EXPECT_EQ(executableName(window), GetParam().executable);
    EXPECT_EQ(sim::openProcessHandles(), 0);
    EXPECT_EQ(output.err(), "");
    EXPECT_EQ(output.out(), "");
}

INSTANTIATE_TEST_SUITE_P(Paths, ExecutableNameOfPath, ::testing::ValuesIn(kPathCases),
                         [](const ::testing::TestParamInfo<PathCase>& info) {
                             return std::string(info.param.name);
                         });

using ExecutableNameTest = DesktopTest;

// Every way the name cannot be had gives the empty text; only a path that
// cannot be read is reported, and no process handle is left open.
TEST_F(ExecutableNameTest, NameThatCannotBeHad_IsEmpty_AndOnlyAnUnreadablePathIsReported) {
    enum class Fault { None, WindowGone, ProcessNotOpenable, PathUnreadable, ProcessEnded };
    struct Case {
        const char* what;
        Fault fault;
        size_t pathLength;  // 0: notepad's own path
        std::string err;
    };
    const Case cases[] = {
        {"window gone", Fault::WindowGone, 0, ""},
        {"process not openable", Fault::ProcessNotOpenable, 0, ""},
        {"process ended", Fault::ProcessEnded, 0, ""},
        {"path unreadable", Fault::PathUnreadable, 0, "Error getting executable path.\n"},
        {"path of 260 units", Fault::None, 260, "Error getting executable path.\n"},
        {"path of 400 units", Fault::None, 400, "Error getting executable path.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::reset();
        std::wstring imagePath = L"C:\\Windows\\System32\\notepad.exe";
        if (c.pathLength > 0) {
            imagePath = L"C:\\" + std::wstring(c.pathLength - 11, L'd') + L"\\app.exe";
            ASSERT_EQ(imagePath.size(), c.pathLength);
        }
        const DWORD process = sim::addProcess(imagePath);
        sim::WindowSpec desc{L"Untitled - Notepad"};
        desc.processId = process;
        HWND window = sim::addWindow(desc);
        if (c.fault == Fault::WindowGone) sim::destroyWindow(window);
        if (c.fault == Fault::ProcessNotOpenable) sim::setProcessOpenable(process, false);
        if (c.fault == Fault::PathUnreadable) sim::setProcessPathReadable(process, false);
        if (c.fault == Fault::ProcessEnded) sim::endProcess(process);

        CapturedOutput output;
        EXPECT_EQ(executableName(window), "");
        EXPECT_EQ(output.err(), c.err);
        EXPECT_EQ(output.out(), "");
        EXPECT_EQ(sim::openProcessHandles(), 0);
    }
}

// What runs the window's process: an elevated program (Task Manager for an
// administrator, an installer, Registry Editor) and one that ends while its
// name is read are still named; a process that grants the program nothing,
// as the system's services do, is not, and nothing is written.
TEST_F(ExecutableNameTest, ElevatedOrEndingProgram_IsNamed_OneThatRefusesEveryAccessIsNot) {
    enum class Process { Elevated, EndsOnceOpened, RefusesEveryAccess };
    struct Case {
        const char* what;
        Process process;
        std::string name;
    };
    const Case cases[] = {
        {"elevated", Process::Elevated, "notepad"},
        {"ends once opened", Process::EndsOnceOpened, "notepad"},
        {"refuses every access", Process::RefusesEveryAccess, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::reset();
        sim::ProcessSpec notepad;
        notepad.imagePath = L"C:\\Windows\\System32\\notepad.exe";
        notepad.elevated = c.process == Process::Elevated;
        notepad.openable = c.process != Process::RefusesEveryAccess;
        const DWORD process = sim::addProcess(notepad);
        if (c.process == Process::EndsOnceOpened) sim::endProcessOnceOpened(process);
        sim::WindowSpec desc{L"Untitled - Notepad"};
        desc.processId = process;
        HWND window = sim::addWindow(desc);

        CapturedOutput output;
        EXPECT_EQ(executableName(window), c.name);
        EXPECT_EQ(output.err() + output.out(), "");
        EXPECT_EQ(sim::openProcessHandles(), 0);
    }
}

TEST_F(ExecutableNameTest, WindowsOfOneProcess_ShareItsName_AndRepeatedCallsLeaveNoHandleOpen) {
    const DWORD process = sim::addProcess(L"C:\\Windows\\explorer.exe");
    sim::WindowSpec desc{L"Documents"};
    desc.processId = process;
    HWND first = sim::addWindow(desc);
    desc.title = L"Pictures";
    HWND second = sim::addWindow(desc);

    for (int call = 0; call < 3; ++call) {
        EXPECT_EQ(executableName(first), "explorer");
        EXPECT_EQ(executableName(second), "explorer");
    }
    EXPECT_EQ(sim::openProcessHandles(), 0);
}

TEST_F(ExecutableNameTest, NameIsWorkedOutAfresh_WhenThePathBecomesUnreadable) {
    const DWORD process = sim::addProcess(L"C:\\Windows\\System32\\notepad.exe");
    sim::WindowSpec desc{L"Untitled - Notepad"};
    desc.processId = process;
    HWND window = sim::addWindow(desc);
    ASSERT_EQ(executableName(window), "notepad");

    sim::setProcessPathReadable(process, false);
    CapturedOutput output;

    EXPECT_EQ(executableName(window), "");
    EXPECT_EQ(output.err(), "Error getting executable path.\n");
}

}  // namespace

namespace {

struct SameNameCase {
    const char* what;
    std::string a;
    std::string b;
    bool same;
};

void PrintTo(const SameNameCase& c, std::ostream* os) {
    *os << c.what;
}

class SameExecutableName : public ::testing::TestWithParam<SameNameCase> {};

// Names come narrowed to bytes; file names of the process snapshot come wide.
// Both compare alike: each byte below is also tried as a UTF-16 unit.
TEST_P(SameExecutableName, FoldsOnlyAsciiLetters_OverTheWholeName) {
    const SameNameCase& c = GetParam();
    EXPECT_EQ(sameExecutableName(c.a, c.b), c.same);
    EXPECT_EQ(sameExecutableName(c.b, c.a), c.same);
    const auto widen = [](const std::string& text) {
        std::wstring wide;
        for (char byte : text)
            wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(byte)));
        return wide;
    };
    EXPECT_EQ(sameExecutableName(widen(c.a), widen(c.b)), c.same);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SameExecutableName,
    ::testing::Values(SameNameCase{"SameName", "notepad", "notepad", true},
                      SameNameCase{"CapitalFirstLetter", "Notepad", "notepad", true},
                      SameNameCase{"AllCapitals", "NOTEPAD", "notepad", true},
                      SameNameCase{"MixedCaseBothSides", "NoTePaD", "nOtEpAd", true},
                      SameNameCase{"EveryAsciiLetter", "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                                   "abcdefghijklmnopqrstuvwxyz", true},
                      SameNameCase{"BothEmpty", "", "", true},
                      SameNameCase{"LongerName", "notepad2", "notepad", false},
                      SameNameCase{"ShorterName", "note", "notepad", false},
                      SameNameCase{"OneEmpty", "", "notepad", false},
                      // Neighbours of the letters in ASCII: a fold by bit 0x20 would join them.
                      SameNameCase{"AtSignAndBacktick", "@", "`", false},
                      SameNameCase{"BracketsAndBraces", "[\\]^_", "{|}~\x7F", false},
                      SameNameCase{"DigitsAreNotLetters", "0123456789", "0123456789", true},
                      // High bytes left by the narrowing compare as they are.
                      SameNameCase{"LatinCapitalEWithAcute", "caf\xC9", "caf\xE9", false},
                      SameNameCase{"HighBitSetOnALetter", "n\xCFtepad", "notepad", false},
                      SameNameCase{"SameHighBytes", "\xFF\x80\xC9", "\xFF\x80\xC9", true},
                      SameNameCase{"InnerNulCounts", std::string("ab\0c", 4),
                                   std::string("AB\0C", 4), true},
                      SameNameCase{"TextAfterNulCounts", std::string("ab\0c", 4),
                                   std::string("ab\0d", 4), false}),
    [](const ::testing::TestParamInfo<SameNameCase>& info) {
        return std::string(info.param.what);
    });

// Letters outside ASCII never fold, even where Unicode pairs them with an
// ASCII letter (the Kelvin sign with k, the dotted capital I with i) or where
// their low byte is one.
TEST(SameExecutableNameWide, LettersOutsideAscii_DoNotFold) {
    EXPECT_TRUE(sameExecutableName(std::wstring_view(L"NOTEPAD.EXE"), L"notepad.exe"));
    EXPECT_FALSE(sameExecutableName(std::wstring_view(L"\u212Ait.exe"), L"kit.exe"));
    EXPECT_FALSE(sameExecutableName(std::wstring_view(L"\u0130ce.exe"), L"ice.exe"));
    EXPECT_FALSE(sameExecutableName(std::wstring_view(L"\u014Eotepad.exe"), L"notepad.exe"));
    EXPECT_FALSE(sameExecutableName(std::wstring_view(L"\uFF2Eotepad.exe"), L"notepad.exe"));
}

}  // namespace
