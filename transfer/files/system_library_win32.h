// A DLL of Windows itself, loaded by its full path in the system folder, so that no other
// file of that name (one beside the program, one in the working folder) is ever taken.
// For DLLs that bring many others along (shell32): loaded at their first use, never at
// start-up; once loaded they stay.
#pragma once

#include <windows.h>

namespace tw::platform {

// `fileName` ("shell32.dll") as the process has it already, else loaded from the system
// folder; null where it cannot be.
HMODULE SystemLibrary(const char* fileName) noexcept;

// The function `name` of `library` as a pointer of type `Function`; null where there is
// none. Through a plain function pointer: a FARPROC may become any function pointer
// type, but not directly without a cast-function-type warning.
template <typename Function>
Function LibraryFunction(HMODULE library, const char* name) noexcept {
    if (library == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

}  // namespace tw::platform
