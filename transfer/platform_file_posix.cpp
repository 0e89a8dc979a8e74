// The file layer on POSIX, for the native build and its tests. errno is mapped onto the
// Windows codes by which the messages are chosen:
//   ENOENT                      2, or 3 where a folder on the path is missing
//   ENOTDIR                     3
//   EMFILE ENFILE               4
//   EACCES EPERM EISDIR EROFS   5 (and a folder opened for reading, which open() allows)
//   EBADF                       6
//   ENOMEM                      8    (not enough memory)
//   EXDEV                       17   (not the same device)
//   ETXTBSY EBUSY               32   (in use: the nearest to a sharing violation)
//   EINVAL                      87   (invalid parameter)
//   ENOSPC EDQUOT EFBIG         112  (no room left to write)
//   ENAMETOOLONG                206  (name too long)
//   EIO                         1117 (device I/O error)
//   ELOOP                       1921 (name cannot be resolved)
//   any other                   31   (general failure)
// POSIX has no share modes: nothing here keeps another program from writing a file we
// have open, so code 32 for a file in use does not arise natively.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform_file.h"

namespace tw::platform {
namespace {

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

// The folder part of a name, its last '/' included; empty for a bare name.
std::string FolderOf(const std::string& name) {
    const auto slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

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

bool IsFolder(int fd) noexcept {
    struct stat info {};
    return fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

IoCode FileHandle::Close() noexcept {
    const bool owned = owned_;
    const auto fd = static_cast<int>(native_);
    const bool held = held_;
    Forget();
    if (!held || !owned) {
        return 0;
    }
    return close(fd) == 0 ? 0 : CodeFor(errno);
}

IoCode OpenFileForReading(const std::string& name, FileHandle& file) noexcept {
    const int fd = OpenRetrying(name, O_RDONLY);
    if (fd < 0) {
        return OpenFailureCode(name, errno);
    }
    FileHandle opened = FileHandle::Owning(fd);
    if (IsFolder(fd)) {
        return 5;  // Windows refuses to open a folder as a file; Linux lets it be read
    }
    file = std::move(opened);
    return 0;
}

IoCode OpenFileForWriting(const std::string& name, FileHandle& file) noexcept {
    const int fd = OpenRetrying(name, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0) {
        return OpenFailureCode(name, errno);
    }
    file = FileHandle::Owning(fd);
    return 0;
}

FileHandle StandardInput() noexcept {
    return FileHandle::Borrowing(STDIN_FILENO);
}
FileHandle StandardOutput() noexcept {
    return FileHandle::Borrowing(STDOUT_FILENO);
}
bool HasStandardOutput() noexcept {
    return fcntl(STDOUT_FILENO, F_GETFD) != -1;
}

IoCode Read(FileHandle& file, char* buffer, std::size_t capacity, std::size_t& got) noexcept {
    got = 0;
    ssize_t count;
    do {
        count = read(static_cast<int>(file.Get()), buffer, capacity);
    } while (count < 0 && errno == EINTR);
    if (count < 0) {
        return CodeFor(errno);
    }
    got = static_cast<std::size_t>(count);
    return 0;
}

IoCode Write(FileHandle& file, const char* bytes, std::size_t count) noexcept {
    while (count > 0) {
        const ssize_t written = write(static_cast<int>(file.Get()), bytes, count);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return CodeFor(errno);
        }
        if (written == 0) {
            return 112;  // no progress at all: the device has no room
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return 0;
}

IoCode ProbeWriteTarget(const std::string& name, TargetKind& kind) {
    // Neither O_CREAT nor O_TRUNC: the target stays as it is. O_NONBLOCK keeps a FIFO
    // without a reader from blocking the probe.
    const int fd = OpenRetrying(name, O_WRONLY | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        if (error == ENXIO) {
            kind = TargetKind::Other;  // a FIFO nobody reads yet: it is written in place
            return 0;
        }
        const IoCode code = OpenFailureCode(name, error);
        if (code == 2) {
            kind = TargetKind::Missing;
            return 0;
        }
        return code;
    }
    const FileHandle probe = FileHandle::Owning(fd);
    struct stat info {};
    kind = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? TargetKind::RegularFile
                                                          : TargetKind::Other;
    return 0;
}

// mkstemp creates the file with mode 0600, and the replaced target keeps that mode.
IoCode CreateTempFileBeside(const std::string& target, std::string& tempName) {
    std::string pattern = FolderOf(target) + "twrXXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        // ENOENT here can only mean the folder: the file name is new by construction.
        return errno == ENOENT ? 3 : CodeFor(errno);
    }
    close(fd);
    tempName = pattern;
    return 0;
}

IoCode ReplaceTarget(const std::string& from, const std::string& to) {
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : OpenFailureCode(to, errno);
}

void RemoveFileQuietly(const std::string& name) noexcept {
    unlink(name.c_str());
}

}  // namespace tw::platform
