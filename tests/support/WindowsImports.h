#pragma once

// Replaces functions that a Windows module imports from a DLL: the module then calls the
// replacement, while every other module keeps calling the original. How the tests count the
// library's allocations and give it their own clock on Windows.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstddef>

namespace TenvikTest {

struct ImportHook {
    const char* name;   // the function, as the module imports it by name
    void** original;    // receives what the import pointed at, the first time it is replaced
    void* replacement;
};

// Points every import in `module` of a function named in `hooks` at its replacement. A null
// module, or one that imports none of them, is left as it is.
void hookImports(HMODULE module, ImportHook* hooks, size_t count);

template <size_t N>
void hookImports(HMODULE module, ImportHook (&hooks)[N]) {
    hookImports(module, hooks, N);
}

}  // namespace TenvikTest
