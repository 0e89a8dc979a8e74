// What the backups need of Windows: kernel32's ANSI functions, and shell32 for the
// application-data folder where the environment does not name it.
#include <windows.h>
// After <windows.h>, which it needs.
#include <shlobj.h>

#include <string>

#include "backup_folder.h"

namespace tw::platform {
namespace {

// shell32 as the system keeps it, named with its full path in the system folder so that
// no other file of that name is taken. Loaded at the first backup that needs it, never
// at start-up (it brings many other DLLs along); once loaded it stays.
HMODULE Shell32() noexcept {
    if (const HMODULE loaded = GetModuleHandleA("shell32.dll")) {
        return loaded;
    }
    char folder[MAX_PATH];
    const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH - sizeof "\\shell32.dll") {
        return nullptr;
    }
    return LoadLibraryA((std::string(folder, length) + "\\shell32.dll").c_str());
}

}  // namespace

LocalTime LocalTimeNow() noexcept {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return LocalTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

std::optional<std::string> EnvironmentVariable(const char* name) {
    std::string value(MAX_PATH, '\0');
    for (;;) {
        const DWORD length =
            GetEnvironmentVariableA(name, value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) {
            return std::nullopt;  // not set, or set empty
        }
        if (length < value.size()) {
            value.resize(length);
            return value;
        }
        value.resize(length);  // too small: `length` is the size needed, its NUL included
    }
}

std::optional<std::string> ShellAppDataFolder() {
    using GetFolderPathFunction = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPSTR);
    const HMODULE shell32 = Shell32();
    if (shell32 == nullptr) {
        return std::nullopt;
    }
    // Through a plain function pointer: a FARPROC may become any function pointer type,
    // but not directly without a cast-function-type warning.
    const auto getFolderPath = reinterpret_cast<GetFolderPathFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(shell32, "SHGetFolderPathA")));
    char folder[MAX_PATH] = {};
    if (getFolderPath == nullptr ||
        getFolderPath(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK ||
        folder[0] == '\0') {
        return std::nullopt;
    }
    return std::string(folder);
}

}  // namespace tw::platform
