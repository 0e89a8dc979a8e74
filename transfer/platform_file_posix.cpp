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
// have open, so code 32 for a file in use does not arise natively. A save's temporary
// file is held with an exclusive advisory lock (flock) instead, which is what keeps
// another save from taking it for a leftover.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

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

std::string FullName(const std::string& name) {
    if (!name.empty() && name.front() == '/') {
        return name;
    }
    const std::unique_ptr<char, decltype(&std::free)> here(getcwd(nullptr, 0), &std::free);
    return here ? std::string(here.get()) + "/" + name : name;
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

bool IsConsole(const FileHandle& file) noexcept {
    return file.IsHeld() && isatty(static_cast<int>(file.Get())) == 1;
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
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        kind = TargetKind::Other;
    } else {
        kind = info.st_nlink > 1 ? TargetKind::LinkedFile : TargetKind::RegularFile;
    }
    return 0;
}

IoCode ResolveFinalName(const std::string& name, std::string& finalName) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(name.c_str(), nullptr),
                                                               &std::free);
    if (!resolved) {
        return OpenFailureCode(name, errno);
    }
    // A name that already names the file itself (no link on the way) stays the one used.
    finalName = FullName(name) == resolved.get() ? name : std::string(resolved.get());
    return 0;
}

namespace {

std::string SystemTempFolder() {
    const char* fromEnvironment = std::getenv("TMPDIR");
    std::string folder =
        fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : "/tmp";
    if (folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

// Removes `name` where nobody holds its lock: a save that still runs keeps its own.
void RemoveUnlocked(const std::string& name) noexcept {
    const int fd = OpenRetrying(name, O_RDONLY | O_NOFOLLOW);
    if (fd < 0) {
        return;
    }
    const FileHandle candidate = FileHandle::Owning(fd);
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        unlink(name.c_str());
    }
}

// Removes the files of `folder` (empty: the working directory) that `isLeftover` picks.
template <typename Test>
void RemoveLeftovers(const std::string& folder, Test isLeftover) {
    std::vector<std::string> names;
    ListFiles(folder, names);  // what cannot be listed now is left for the next save
    for (const std::string& leaf : names) {
        if (isLeftover(leaf)) {
            RemoveUnlocked(JoinPath(folder, leaf));
        }
    }
}

struct DirectoryCloser {
    void operator()(DIR* directory) const noexcept { closedir(directory); }
};

// Creates a new, empty file named `nameFor(number)`, with the mode a new file of the
// save gets (0666 less the umask), holds it open and locked; never one that exists.
template <typename NameFor>
IoCode CreateUniqueFile(NameFor nameFor, std::string& name, FileHandle& file) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto seed =
        static_cast<std::uint32_t>(now.tv_nsec) ^ (static_cast<std::uint32_t>(getpid()) << 12);
    IoCode code = 80;  // the file exists
    for (std::uint32_t attempt = 0; attempt < 100 && code == 80; ++attempt) {
        std::string candidate = nameFor(seed + attempt * 0x9E3779B1u);
        const int fd = OpenRetrying(candidate, O_RDWR | O_CREAT | O_EXCL);
        if (fd >= 0) {
            flock(fd, LOCK_EX | LOCK_NB);  // new, so nobody else holds it
            file = FileHandle::Owning(fd);
            name = std::move(candidate);  // cannot fail: the file is never left unnamed
            return 0;
        }
        // ENOENT here can only mean the folder: the file name is new by construction.
        code = errno == EEXIST ? 80 : errno == ENOENT ? 3 : CodeFor(errno);
    }
    return code;
}

// Writes the folder's entries to the disk, not only a file's bytes.
void FlushFolder(const std::string& folder) noexcept {
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

}  // namespace

void RemoveStaleTempFiles(const std::string& target) noexcept {
    try {
        const std::string folder = FolderOf(target);
        const std::string leaf = target.substr(folder.size());
        RemoveLeftovers(folder,
                        [&](const std::string& entry) { return IsTempFileOf(entry, leaf); });
        const std::string fullTarget = FullName(target);
        RemoveLeftovers(SystemTempFolder(), [&](const std::string& entry) {
            return IsElsewhereTempFileOf(entry, fullTarget);
        });
    } catch (...) {
        // No memory for the names: the leftovers stay for the next save.
    }
}

IoCode CreateTempFileBeside(const std::string& target, std::string& tempName, FileHandle& file) {
    const std::string folder = FolderOf(target);
    const std::string leaf = target.substr(folder.size());
    return CreateUniqueFile(
        [&](std::uint32_t number) { return TempFileName(folder, leaf, number); }, tempName, file);
}

IoCode CreateTempFileElsewhere(const std::string& target, std::string& tempName, FileHandle& file) {
    const std::string folder = SystemTempFolder();
    const std::string fullTarget = FullName(target);
    return CreateUniqueFile(
        [&](std::uint32_t number) { return folder + ElsewhereTempLeaf(fullTarget, number); },
        tempName, file);
}

IoCode Flush(FileHandle& file) noexcept {
    return fsync(static_cast<int>(file.Get())) == 0 ? 0 : CodeFor(errno);
}

IoCode SeekToStart(FileHandle& file) noexcept {
    return lseek(static_cast<int>(file.Get()), 0, SEEK_SET) == 0 ? 0 : CodeFor(errno);
}

// An existing target's mode and owner go to the new file first (the owner only where
// this user may give it), so that the replaced file keeps them. The held file stays
// open: POSIX renames it as it is.
IoCode ReplaceTarget(FileHandle&, const std::string& from, const std::string& to, ReplaceRoad) {
    struct stat old {};
    if (stat(to.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        if (chown(from.c_str(), old.st_uid, old.st_gid) != 0) {
            // Not ours to give: the new file stays this user's.
        }
        chmod(from.c_str(), old.st_mode & 07777);
    }
    return MoveReplacing(from, to);
}

IoCode MoveReplacing(const std::string& from, const std::string& to) {
    const std::string folder = FolderOf(to);  // before the rename: nothing fails behind it
    if (rename(from.c_str(), to.c_str()) != 0) {
        return OpenFailureCode(to, errno);
    }
    FlushFolder(folder);
    return 0;
}

std::string JoinPath(const std::string& folder, std::string_view leaf) {
    const bool separated = folder.empty() || folder.back() == '/';
    return folder + (separated ? "" : "/") + std::string(leaf);
}

IoCode ListFiles(const std::string& folder, std::vector<std::string>& names) {
    const std::unique_ptr<DIR, DirectoryCloser> directory(
        opendir(folder.empty() ? "." : folder.c_str()));
    if (!directory) {
        return errno == ENOENT ? 3 : CodeFor(errno);  // the folder itself is missing
    }
    while (const dirent* entry = readdir(directory.get())) {
        struct stat status {};
        const std::string name = entry->d_name;
        if (stat(JoinPath(folder, name).c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
            names.push_back(name);
        }
    }
    return 0;
}

void RemoveFileQuietly(const std::string& name) noexcept {
    unlink(name.c_str());
}

}  // namespace tw::platform
