// Small helpers shared by the application shell's tests: answering boxes as
// a user would, and a report that a child process writes as it ends.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "support/desktop_test.h"
#include "support/log_lines.h"

// The user answers the boxes in this order; later boxes get the usual answer
// (No for a Yes/No box, OK otherwise).
inline void answerBoxesInOrder(std::vector<int> answers) {
    auto remaining = std::make_shared<std::deque<int>>(answers.begin(), answers.end());
    sim::answerMessageBoxes([remaining](const sim::MessageBoxRecord& box) {
        if (remaining->empty()) {
            return (box.flags & MB_YESNO) != 0 ? IDNO : IDOK;
        }
        const int answer = remaining->front();
        remaining->pop_front();
        return answer;
    });
}

// The programs that the welcome dialog opens, where Windows keeps them, so
// that they can be started. Notepad's snapshot name and window title can be
// chosen.
inline void registerExplorer() {
    sim::addProgramFile(L"C:\\Windows\\explorer.exe", L"explorer.exe", L"Desktop",
                        L"CabinetWClass");
}

inline void registerPaint(const std::wstring& imagePath = L"C:\\Windows\\System32\\mspaint.exe") {
    sim::addProgramFile(imagePath, L"mspaint.exe", L"Untitled - Paint", L"MSPaintApp");
}

inline void registerNotepad(const std::wstring& exeFile = L"notepad.exe",
                            const std::wstring& title = L"Untitled - Notepad") {
    sim::addProgramFile(L"C:\\Windows\\System32\\notepad.exe", exeFile, title, L"Notepad");
}

inline void registerDemoPrograms(const std::wstring& notepadExeFile = L"notepad.exe",
                                 const std::wstring& notepadTitle = L"Untitled - Notepad") {
    registerExplorer();
    registerPaint();
    registerNotepad(notepadExeFile, notepadTitle);
}

// Registered with std::atexit in a child process: on a normal end it writes
// to standard error what the user was left with, for EXPECT_EXIT to match.
void reportDesktopAtExit();
