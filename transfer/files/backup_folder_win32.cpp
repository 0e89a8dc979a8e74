// What the undo records need of Windows: kernel32's wide functions, and shell32 for the
// application-data folder where the environment does not name it.
#include <windows.h>
// After <windows.h>, which it needs.
#include <shlobj.h>

#include <cwchar>
#include <string>

#include "backup_folder.h"
#include "system_library_win32.h"

namespace tw::platform {
namespace {

std::u16string FromWide(const wchar_t* text, std::size_t length) {
    return std::u16string(text, text + length);
}

}  // namespace

LocalTime LocalTimeNow() noexcept {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return LocalTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

std::optional<std::u16string> EnvironmentVariable(const char* name) {
    const std::wstring wideName(name, name + std::char_traits<char>::length(name));  // ASCII
    std::wstring value(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(),
                                                     static_cast<DWORD>(value.size()));
        if (length == 0) {
            return std::nullopt;  // not set, or set empty
        }
        if (length < value.size()) {
            return FromWide(value.data(), length);
        }
        value.resize(length);  // too small: `length` is the size needed, its NUL included
    }
}

std::optional<std::u16string> ShellLocalAppDataFolder() {
    using GetFolderPathFunction = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
    // shell32 brings many other DLLs along: loaded at the first record that needs it.
    const auto getFolderPath =
        LibraryFunction<GetFolderPathFunction>(SystemLibrary("shell32.dll"), "SHGetFolderPathW");
    wchar_t folder[MAX_PATH] = {};
    if (getFolderPath == nullptr ||
        getFolderPath(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK ||
        folder[0] == L'\0') {
        return std::nullopt;
    }
    return FromWide(folder, std::wcslen(folder));
}

std::optional<std::u16string> ShortPathName(const std::u16string& name) {
    const std::wstring wide(name.begin(), name.end());
    std::wstring shortName(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetShortPathNameW(wide.c_str(), shortName.data(), static_cast<DWORD>(shortName.size()));
        if (length == 0) {
            return std::nullopt;  // no such folder, or the volume keeps no short names
        }
        if (length < shortName.size()) {
            return FromWide(shortName.data(), length);
        }
        shortName.resize(length);  // too small: `length` is the size needed, its NUL included
    }
}

}  // namespace tw::platform
