// Where the three demo applications live: the image paths whose executable
// names the built-in switch-order rules name.
#pragma once

#include <string>

inline const std::wstring kNotepadPath = L"C:\\Windows\\System32\\notepad.exe";
inline const std::wstring kPaintPath = L"C:\\Windows\\System32\\mspaint.exe";
inline const std::wstring kExplorerPath = L"C:\\Windows\\explorer.exe";
