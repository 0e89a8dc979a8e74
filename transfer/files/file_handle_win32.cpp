// Open files and the standard streams on Windows: kernel32's ANSI file functions.
#include <windows.h>

#include <algorithm>
#include <cstddef>

#include "file_handle.h"
#include "win32_file_codes.h"

namespace tw::platform {
namespace {

// Both opens let others read the file and nobody write it while it is open.
IoCode Open(const std::string& name, DWORD access, DWORD disposition, FileHandle& file) noexcept {
    // The share mode works both ways: the open also fails where somebody already has the file open
    // for writing.
    const HANDLE handle = CreateFileA(name.c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return LastCode();
    }
    // Reached only on success, so a failed open leaves `file` as it was; the assignment closes
    // what it held before.
    file = FileHandle::Owning(ToNative(handle));
    return 0;
}

// One call moves at most this much, so that a size always fits a DWORD.
constexpr std::size_t kMaxChunk = 1u << 30;

}  // namespace

IoCode FileHandle::Close() noexcept {
    const bool owned = owned_;
    const HANDLE handle = ToHandle(native_);
    const bool held = held_;
    // Clears the fields, hence the copies above, and comes before CloseHandle so that a second
    // Close() or the destructor does not close the same handle value again.
    Forget();
    if (!held || !owned) {
        return 0;
    }
    return CloseHandle(handle) ? 0 : LastCode();
}

IoCode OpenFileForReading(const std::string& name, FileHandle& file) noexcept {
    return Open(name, GENERIC_READ, OPEN_EXISTING, file);
}

IoCode OpenFileForWriting(const std::string& name, FileHandle& file) noexcept {
    // CREATE_ALWAYS with FILE_ATTRIBUTE_NORMAL is refused with access denied where the existing
    // file is hidden or a system file.
    return Open(name, GENERIC_WRITE, CREATE_ALWAYS, file);
}

IoCode CreateNewFile(const std::string& name, FileHandle& file) noexcept {
    return Open(name, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, file);
}

IoCode OpenFileForUpdate(const std::string& name, FileHandle& file) noexcept {
    return Open(name, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, file);
}

FileHandle StandardInput() noexcept {
    // Borrowed even where the system gives null or INVALID_HANDLE_VALUE, so IsHeld() is true and
    // does not show that a stream exists.
    return FileHandle::Borrowing(ToNative(GetStdHandle(STD_INPUT_HANDLE)));
}

FileHandle StandardOutput() noexcept {
    return FileHandle::Borrowing(ToNative(GetStdHandle(STD_OUTPUT_HANDLE)));
}

bool HasStandardOutput() noexcept {
    const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    // Null means the process has no such stream, INVALID_HANDLE_VALUE that the call failed.
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

bool IsConsole(const FileHandle& file) noexcept {
    DWORD mode = 0;
    // Only the call's success counts: it fails on a file or a pipe, and `mode` is not used.
    return file.IsHeld() && GetConsoleMode(ToHandle(file.Get()), &mode) != 0;
}

IoCode Read(FileHandle& file, char* buffer, std::size_t capacity, std::size_t& got) noexcept {
    got = 0;
    DWORD count = 0;
    // Without the limit, a capacity of 4 GiB would become 0 in the cast, and the empty read would
    // look like the end of the file.
    if (!ReadFile(ToHandle(file.Get()), buffer, static_cast<DWORD>(std::min(capacity, kMaxChunk)),
                  &count, nullptr)) {
        const IoCode code = LastCode();
        return code == ERROR_BROKEN_PIPE ? 0 : code;  // the writer of a pipe has gone: its end
    }
    got = count;
    return 0;
}

IoCode Write(FileHandle& file, const char* bytes, std::size_t count) noexcept {
    while (count > 0) {
        DWORD written = 0;
        if (!WriteFile(ToHandle(file.Get()), bytes, static_cast<DWORD>(std::min(count, kMaxChunk)),
                       &written, nullptr)) {
            return LastCode();
        }
        // Without this return the loop would repeat forever, as `count` would not shrink.
        if (written == 0) {
            return ERROR_DISK_FULL;  // no progress at all: the device has no room
        }
        // With full writes, 2.5 GiB takes three calls: 1 GiB, 1 GiB and 0.5 GiB.
        bytes += written;
        count -= written;
    }
    return 0;
}

IoCode Flush(FileHandle& file) noexcept {
    // FlushFileBuffers needs write access, so it fails on a file from OpenFileForReading.
    return FlushFileBuffers(ToHandle(file.Get())) ? 0 : LastCode();
}

IoCode SeekToStart(FileHandle& file) noexcept {
    return SeekTo(file, 0);
}

IoCode SeekTo(FileHandle& file, std::uint64_t offset) noexcept {
    LARGE_INTEGER position{};
    position.QuadPart = static_cast<LONGLONG>(offset);
    // A position beyond the end is accepted; the file grows only when something is written there.
    return SetFilePointerEx(ToHandle(file.Get()), position, nullptr, FILE_BEGIN) ? 0 : LastCode();
}

}  // namespace tw::platform
