// Loading a DLL of Windows from the system folder.
#include "system_library_win32.h"

#include <string>

namespace tw::platform {

HMODULE SystemLibrary(const char* fileName) noexcept {
    if (const HMODULE loaded = GetModuleHandleA(fileName)) {
        return loaded;
    }
    try {
        char folder[MAX_PATH];
        const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) {
            return nullptr;
        }
        return LoadLibraryA((std::string(folder, length) + "\\" + fileName).c_str());
    } catch (...) {
        return nullptr;  // no memory for the name
    }
}

}  // namespace tw::platform
