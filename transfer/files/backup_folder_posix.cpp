// What the undo records need of POSIX, for the native build and its tests: there is
// no shell and no short name, so the application-data folder comes from APPDATA alone,
// its bytes as they are.
#include <time.h>

#include <cstdlib>

#include "backup_folder.h"

namespace tw::platform {
LocalTime LocalTimeNow() noexcept {
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::optional<std::u16string> EnvironmentVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return FromAnsiCodePage(value);
}

std::optional<std::u16string> ShellLocalAppDataFolder() {
    return std::nullopt;
}

std::optional<std::u16string> ShortPathName(const std::u16string&) {
    return std::nullopt;
}

}  // namespace tw::platform
