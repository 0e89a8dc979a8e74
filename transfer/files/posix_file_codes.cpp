#include "posix_file_codes.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace tw::platform {
namespace {

// ENOENT does not say which part of the name is missing: 2 where the folder exists and
// only the file is missing, 3 where the folder itself is missing (as Windows tells them
// apart). An empty name names no folder either.
IoCode MissingNameCode(const std::string& name) {
    if (name.empty()) {
        return 3;
    }
    const std::string folder = FolderOf(name);
    if (folder.empty()) {
        return 2;
    }
    struct stat info {};
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? 2 : 3;
}

}  // namespace

IoCode CodeFor(int error) noexcept {
    switch (error) {
        case ENOENT:
            return 2;
        case ENOTDIR:
            return 3;
        case EMFILE:
        case ENFILE:
            return 4;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
            return 5;
        case EBADF:
            return 6;
        case ENOMEM:
            return 8;
        case EXDEV:
            return 17;
        case ETXTBSY:
        case EBUSY:
            return 32;
        case EINVAL:
            return 87;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return 112;
        case ENAMETOOLONG:
            return 206;
        case EIO:
            return 1117;
        case ELOOP:
            return 1921;
        default:
            return 31;
    }
}

IoCode OpenFailureCode(const std::string& name, int error) {
    return error == ENOENT ? MissingNameCode(name) : CodeFor(error);
}

int OpenRetrying(const std::string& name, int flags) noexcept {
    int fd;
    do {
        fd = open(name.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

std::string FolderOf(const std::string& name) {
    const auto slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

}  // namespace tw::platform
