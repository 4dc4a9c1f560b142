#include "base/system_dll.h"

#include <array>
#include <cstring>
#include <cwchar>
#include <mutex>

namespace {

struct FoundFunction {
    const wchar_t* dll = nullptr;
    const char* function = nullptr;
    FARPROC address = nullptr;  // null: not there, and not looked for again
};

// Few functions are ever asked for; the refresh asks for one per listed
// window, so a lookup takes no more than a lock and a few comparisons and
// never touches the heap.
std::mutex foundLock;
std::array<FoundFunction, 8> found;
std::size_t foundCount = 0;

FARPROC lookUp(const wchar_t* dll, const char* function) {
    HMODULE module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module ? GetProcAddress(module, function) : nullptr;
}

}  // namespace

FARPROC systemFunction(const wchar_t* dll, const char* function) {
    std::lock_guard<std::mutex> guard(foundLock);
    for (std::size_t i = 0; i < foundCount; ++i) {
        if (std::wcscmp(found[i].dll, dll) == 0 && std::strcmp(found[i].function, function) == 0) {
            return found[i].address;
        }
    }
    const FARPROC address = lookUp(dll, function);
    if (foundCount < found.size()) found[foundCount++] = {dll, function, address};
    return address;
}

void forgetSystemFunctions() {
    std::lock_guard<std::mutex> guard(foundLock);
    foundCount = 0;
}
