// The Windows half of CountingAllocator.h. The library's DLL links its own C++ runtime, whose
// operator new calls the C runtime's malloc through the DLL's import table; zlib and the C
// runtime's own users do the same in the test program. Replacing malloc, calloc and realloc in
// both import tables counts all of them, in the program and in the DLL alike. free needs no
// hook: the counted functions hand out the C runtime's own blocks.
#include <new>

#include "ThreadAllocations.h"
#include "WindowsImports.h"

namespace TenvikTest::detail {
namespace {

DWORD threadSlot = TLS_OUT_OF_INDEXES;

using Malloc = void*(__cdecl*)(size_t);
using Calloc = void*(__cdecl*)(size_t, size_t);
using Realloc = void*(__cdecl*)(void*, size_t);
Malloc originalMalloc = nullptr;
Calloc originalCalloc = nullptr;
Realloc originalRealloc = nullptr;

void* __cdecl countingMalloc(size_t size) {
    return countAllocation() ? originalMalloc(size) : nullptr;
}
void* __cdecl countingCalloc(size_t count, size_t size) {
    return countAllocation() ? originalCalloc(count, size) : nullptr;
}
void* __cdecl countingRealloc(void* block, size_t size) {
    return countAllocation() ? originalRealloc(block, size) : nullptr;
}

ImportHook hooks[] = {
    {"malloc", reinterpret_cast<void**>(&originalMalloc), reinterpret_cast<void*>(&countingMalloc)},
    {"calloc", reinterpret_cast<void**>(&originalCalloc), reinterpret_cast<void*>(&countingCalloc)},
    {"realloc", reinterpret_cast<void**>(&originalRealloc),
     reinterpret_cast<void*>(&countingRealloc)},
};

// Installed while the program starts, before any test runs; the DLL is loaded by then.
struct ImportHooks {
    ImportHooks() {
        hookImports(GetModuleHandleW(nullptr), hooks);
        hookImports(GetModuleHandleA(TENVIK_SDK_DLL_NAME), hooks);
    }
} importHooks;

}  // namespace

ThreadAllocations& threadAllocations() noexcept {
    // TlsGetValue clears the thread's last error; an allocation must not change it.
    const DWORD lastError = GetLastError();
    // The first call comes while the program starts, on its only thread.
    if (threadSlot == TLS_OUT_OF_INDEXES) {
        threadSlot = TlsAlloc();
    }
    auto* state = static_cast<ThreadAllocations*>(TlsGetValue(threadSlot));
    if (state == nullptr) {
        state = new (HeapAlloc(GetProcessHeap(), 0, sizeof(ThreadAllocations))) ThreadAllocations;
        TlsSetValue(threadSlot, state);
    }
    SetLastError(lastError);
    return *state;
}

void* rawAllocate(std::size_t size) noexcept { return HeapAlloc(GetProcessHeap(), 0, size); }

void rawRelease(void* block) noexcept {
    if (block != nullptr) {
        HeapFree(GetProcessHeap(), 0, block);
    }
}

}  // namespace TenvikTest::detail
