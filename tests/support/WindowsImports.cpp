/*
 * Rewrites the address slots of a loaded module's imports so that functions imported by name and
 * matching a hook call its replacement. hookImports walks the import directory one descriptor at a
 * time, pairing each name entry with its address slot; hookNamed picks the matching hook, and
 * replaceSlot writes the replacement.
 */
#include "WindowsImports.h"

#include <cstring>

namespace TenvikTest {
namespace {

// Slots usually sit in read-only pages, so protection is lifted for the write and put back
// afterwards; if lifting fails, the slot stays unchanged.
void replaceSlot(ULONG_PTR& slot, ImportHook& hook) {
    DWORD protection = 0;
    if (!VirtualProtect(&slot, sizeof slot, PAGE_READWRITE, &protection)) {
        return;
    }
    // Only the first original is kept, so later modules never overwrite it.
    if (*hook.original == nullptr) {
        *hook.original = reinterpret_cast<void*>(slot);
    }
    slot = reinterpret_cast<ULONG_PTR>(hook.replacement);
    VirtualProtect(&slot, sizeof slot, protection, &protection);
}

ImportHook* hookNamed(const char* name, ImportHook* hooks, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (std::strcmp(name, hooks[i].name) == 0) {
            return &hooks[i];
        }
    }
    return nullptr;
}

}  // namespace

void hookImports(HMODULE module, ImportHook* hooks, size_t count) {
    if (module == nullptr) {
        return;
    }
    auto* base = reinterpret_cast<BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0) {
        return;
    }
    for (auto* import = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         import->Name != 0; ++import) {
        // Without a name table there are no names to match.
        if (import->OriginalFirstThunk == 0) {
            continue;
        }
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->OriginalFirstThunk);
        // Names and slots are parallel arrays, advanced together.
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            // Ordinal imports carry no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                continue;
            }
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (ImportHook* hook =
                    hookNamed(reinterpret_cast<const char*>(byName->Name), hooks, count)) {
                replaceSlot(slots->u1.Function, *hook);
            }
        }
    }
}

}  // namespace TenvikTest
