#include "base/app_globals.h"

// A constant text: it is fixed at compile time, so it is ready before any
// dynamic initialisation (the switch deadline's reading of the clock) runs.
const wchar_t appTitle[] = L"Velmora Demo";

HINSTANCE appInstance = nullptr;
