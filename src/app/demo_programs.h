#pragma once

#include <string>
#include <vector>

// Where the demo applications are started from, by full path, so that the
// shell never looks for them in the current directory (where anything saved
// beside the program may lie): File Explorer from the Windows folder, Paint
// from System32 where it is there and otherwise where the shell's App Paths
// registration says, Notepad from System32. In this order; one that cannot be
// found is left out, and its process test then fails.
std::vector<std::wstring> demoProgramPaths();

// The App Paths registration of an executable (the user's, then the
// machine's): its default value, expanded and without quotes, when it is a
// full path; empty otherwise.
std::wstring registeredProgramPath(const std::wstring& exeFile);
