// What the backups need of POSIX, for the native build and its tests: there is
// no shell, so the application-data folder comes from APPDATA alone. errno is mapped onto
// the Windows codes that the messages are chosen by, as far as folders meet them.
#include <sys/stat.h>
#include <time.h>

#include <cerrno>
#include <cstdlib>

#include "backup_folder.h"

namespace tw::platform {
namespace {

IoCode FolderCode(int error) noexcept {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return 3;  // a folder on the path is missing
        case EACCES:
        case EPERM:
        case EROFS:
            return 5;
        case ENOSPC:
        case EDQUOT:
            return 112;
        case ENAMETOOLONG:
            return 206;
        default:
            return 31;
    }
}

}  // namespace

IoCode CreateFolder(const std::string& name) noexcept {
    return mkdir(name.c_str(), 0777) == 0 || errno == EEXIST ? 0 : FolderCode(errno);
}

IoCode NameExists(const std::string& name, bool& exists) noexcept {
    struct stat status {};
    exists = lstat(name.c_str(), &status) == 0;
    return exists || errno == ENOENT || errno == ENOTDIR ? 0 : FolderCode(errno);
}

LocalTime LocalTimeNow() noexcept {
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::optional<std::string> EnvironmentVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

std::optional<std::string> ShellAppDataFolder() {
    return std::nullopt;
}

}  // namespace tw::platform
