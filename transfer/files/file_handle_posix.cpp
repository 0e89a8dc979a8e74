// Open files and the standard streams on POSIX, for the native build and its tests.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "file_handle.h"
#include "posix_file_codes.h"

namespace tw::platform {
namespace {

// Does the file work on plain descriptors and turns a failed call's errno into a Windows-numbered
// code. The opening functions fill the caller's FileHandle only on success, so a failed open
// leaves it as it was. Read, Write, Flush and the seeks then use its descriptor without asking
// whether one is held. Close empties the handle and ends the descriptor if it was owned.
bool IsFolder(int fd) noexcept {
    struct stat info {};
    return fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

IoCode FileHandle::Close() noexcept {
    const bool owned = owned_;
    const auto fd = static_cast<int>(native_);
    const bool held = held_;
    // Emptied before the system call, whatever that returns: a second Close() or the destructor
    // then does nothing, and cannot close a number the system has meanwhile given to another file.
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
    // Owned before the folder test, so that the early return closes the descriptor.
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

IoCode CreateNewFile(const std::string& name, FileHandle& file) noexcept {
    // O_EXCL makes the test for an existing name and the creation one step.
    const int fd = OpenRetrying(name, O_RDWR | O_CREAT | O_EXCL);
    if (fd < 0) {
        return errno == EEXIST ? 80 : OpenFailureCode(name, errno);
    }
    file = FileHandle::Owning(fd);
    return 0;
}

IoCode OpenFileForUpdate(const std::string& name, FileHandle& file) noexcept {
    const int fd = OpenRetrying(name, O_RDWR);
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
    // Asks only for the descriptor's flags, which fails where it is not open and writes nothing.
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
            // A signal came before any byte was written, so the same bytes are offered again.
            if (errno == EINTR) {
                continue;
            }
            return CodeFor(errno);
        }
        if (written == 0) {
            return 112;  // no progress at all: the device has no room
        }
        // If 6 of 10 bytes went out, the next call starts at the seventh with 4 left.
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return 0;
}

IoCode Flush(FileHandle& file) noexcept {
    return fsync(static_cast<int>(file.Get())) == 0 ? 0 : CodeFor(errno);
}

IoCode SeekToStart(FileHandle& file) noexcept {
    return SeekTo(file, 0);
}

IoCode SeekTo(FileHandle& file, std::uint64_t offset) noexcept {
    const auto position = static_cast<off_t>(offset);
    // lseek returns the new position, not 0, so success means getting `position` back.
    return lseek(static_cast<int>(file.Get()), position, SEEK_SET) == position ? 0 : CodeFor(errno);
}

}  // namespace tw::platform
