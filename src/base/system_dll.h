// Functions of the system's DLLs that are not known DLLs (dwmapi.dll,
// wtsapi32.dll), found at run time in System32 and nowhere else. Imported
// statically, such a DLL would be looked for first in the program's own
// folder, where anything saved beside the program could stand in for it.
#pragma once

#include "platform/win32.h"

// The function of that System32 DLL, or null when the DLL or the function is
// not there; the caller then goes on as after the call's own failure. Found
// once per process, from any thread; the DLL stays loaded. The names are
// kept, not copied: literals.
FARPROC systemFunction(const wchar_t* dll, const char* function);

// The same, as a pointer of the function's own type (decltype(&TheCall)).
template <typename FunctionPointer>
FunctionPointer systemFunctionAs(const wchar_t* dll, const char* function) {
    return reinterpret_cast<FunctionPointer>(
        reinterpret_cast<void (*)()>(systemFunction(dll, function)));
}

// For tests, which start each case as a new process would: what was found
// is looked up again.
void forgetSystemFunctions();
