// Open files and the standard streams, as the text file and the save need them. Every
// call returns an I/O code in Windows numbering (0 = success; 2 file not found, 3 path
// not found, 4 no handle left, 5 access denied, 6 invalid handle, 32 sharing violation,
// 112 disk full ...); the POSIX build maps errno onto the same codes. Nothing here throws.
//
// Names are passed to the system exactly as given: no folder, extension or length
// limit is added, so a name longer than the usual 259 characters reaches the system,
// which reports its own error (206 on Windows, ENAMETOOLONG natively).
//
// Implemented twice: file_handle_win32.cpp (kernel32, ANSI) and file_handle_posix.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tw::platform {

using IoCode = int;

// Owner of one open file, or the borrower of a standard stream. An owned file is closed
// by Close() or the destructor; a borrowed standard stream is only let go, never closed,
// since it belongs to the process.
class FileHandle {
  public:
    // A HANDLE on Windows, a file descriptor on POSIX.
    using Native = std::intptr_t;

    FileHandle() noexcept = default;
    FileHandle(FileHandle&& other) noexcept
        : native_(other.native_), owned_(other.owned_), held_(other.held_) {
        other.Forget();
    }
    FileHandle& operator=(FileHandle&& other) noexcept {
        if (this != &other) {
            Close();
            native_ = other.native_;
            owned_ = other.owned_;
            held_ = other.held_;
            other.Forget();
        }
        return *this;
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { Close(); }

    static FileHandle Owning(Native native) noexcept { return FileHandle(native, true); }
    static FileHandle Borrowing(Native native) noexcept { return FileHandle(native, false); }

    // Holds a file or stream. A borrowed stream may be one the process never had; then
    // every read or write on it fails with 6 (invalid handle).
    bool IsHeld() const noexcept { return held_; }
    bool IsOwned() const noexcept { return held_ && owned_; }
    Native Get() const noexcept { return native_; }

    // Closes an owned file (reporting what the system says) or lets a borrowed stream go.
    IoCode Close() noexcept;

  private:
    FileHandle(Native native, bool owned) noexcept : native_(native), owned_(owned), held_(true) {}
    void Forget() noexcept {
        native_ = 0;
        owned_ = false;
        held_ = false;
    }

    Native native_ = 0;
    bool owned_ = false;
    bool held_ = false;
};

// Opens an existing file for reading, sharing it with readers only (nobody may write it
// meanwhile). A missing file is 2, a missing folder on the path 3, a folder as name 5.
IoCode OpenFileForReading(const std::string& name, FileHandle& file) noexcept;
// Creates the file or empties the existing one at once, for writing, sharing it with
// readers only. A read-only file or a folder as name is 5, a missing folder 3.
IoCode OpenFileForWriting(const std::string& name, FileHandle& file) noexcept;

// Creates a new file for reading and writing, sharing it with readers only; 80 (the file
// exists) where anything of that name is there already, so that two makers never take
// the same name.
IoCode CreateNewFile(const std::string& name, FileHandle& file) noexcept;
// Opens an existing file for reading and writing, from its first byte, sharing it with
// readers only: for changing a few bytes in place.
IoCode OpenFileForUpdate(const std::string& name, FileHandle& file) noexcept;

// The process's standard streams, borrowed. StandardInput() makes no test: a process
// without one gets a handle on which reading fails with 6.
FileHandle StandardInput() noexcept;
FileHandle StandardOutput() noexcept;
// False where the process was started without standard output.
bool HasStandardOutput() noexcept;
// True where `file` is a console (Windows: GetConsoleMode succeeds on it, as on a
// console's input handle) or a terminal (POSIX). Windows 7's console refuses a read of
// more than 16 KiB; Wine's takes any size.
bool IsConsole(const FileHandle& file) noexcept;

// Reads up to `capacity` bytes; `got` is 0 at the end of the file (also at the end of
// a pipe whose writer has gone).
IoCode Read(FileHandle& file, char* buffer, std::size_t capacity, std::size_t& got) noexcept;
// Writes all `count` bytes, repeating short writes.
IoCode Write(FileHandle& file, const char* bytes, std::size_t count) noexcept;

// Writes what the system still holds of an open disk file to the disk (FlushFileBuffers,
// fsync).
IoCode Flush(FileHandle& file) noexcept;
// Moves the file's read and write position back to its first byte.
IoCode SeekToStart(FileHandle& file) noexcept;
// Moves it to `offset` bytes from the first.
IoCode SeekTo(FileHandle& file, std::uint64_t offset) noexcept;

}  // namespace tw::platform
