// The operating system's files, as the text file and the save need them. Every call
// returns an I/O code in Windows numbering (0 = success; 2 file not found, 3 path not
// found, 4 no handle left, 5 access denied, 6 invalid handle, 32 sharing violation,
// 112 disk full ...); the POSIX build maps errno onto the same codes. Nothing here throws.
//
// Names are passed to the system exactly as given: no folder, extension or length
// limit is added, so a name longer than the usual 259 characters reaches the system,
// which reports its own error (206 on Windows, ENAMETOOLONG natively).
//
// Implemented twice: platform_file_win32.cpp (kernel32, ANSI) and platform_file_posix.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tw::platform {

using IoCode = int;

// ---- Part used by TextFile ----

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

// ---- Part used by the save to put a finished file in place ----
//
// The save writes its lines into a temporary file, flushes it and only then gives it
// the target's name in one step, so that the target is at every moment the whole old
// file or the whole new one, and a failed save leaves it as it was. Where that road is
// blocked but a plain write of the target works, the finished temporary file is copied
// into the target in place instead (the copy is the save's own, through the FileSystem).

enum class TargetKind {
    Missing,      // no file of that name, its folder exists
    RegularFile,  // an existing disk file that we may write
    LinkedFile,   // the same with more than one name (hard links): written in place, so
                  // that every name sees the new bytes
    Other,        // an existing device, pipe or console ("NUL", "/dev/null"): written in place
};

// Results of ReplaceTarget on Windows where ReplaceFileA stopped half-way (it is given
// no backup name): with 1176 the target is gone and the new file still has its
// temporary name; with 1177 the old file lies under another name. Either way the
// temporary file is the one complete copy, and it must still take the target's name.
inline constexpr IoCode kReplacementNotMoved = 1176;
inline constexpr IoCode kReplacementNotMovedOldRenamed = 1177;

// Checks that `name` could be opened for writing, exactly as OpenForWriting would, but
// without creating or emptying anything: the same codes (3 missing folder, 5 read-only
// file or a folder, 32 held open by another program ...). On success sets `kind`.
IoCode ProbeWriteTarget(const std::string& name, TargetKind& kind);

// The name of the file that the existing `name` reaches once every symbolic link on the
// way is followed: the file a plain write of `name` changes. Its folder is where the
// temporary file goes and its name the one replaced, so that a link stays a link. Where
// `name` already names that file, it is `name` itself, as given (relative or not).
IoCode ResolveFinalName(const std::string& name, std::string& finalName);

// Removes what killed saves of `target` left behind: files of the temporary names made
// for it, beside it and in the system's folder for temporary files, that can be opened
// exclusively (a save still running holds its own open). Failures are ignored.
void RemoveStaleTempFiles(const std::string& target) noexcept;

// Creates a new, empty file in the folder of `target` (the working directory for a bare
// name), named after the target ("layout.twr.<6 hex digits>.tmp": one that a killed
// process leaves behind shows what it belongs to), sets `tempName` to its name and
// holds it open in `file` for reading and writing. While it is held, others may read and
// rename it but neither write nor remove it.
IoCode CreateTempFileBeside(const std::string& target, std::string& tempName, FileHandle& file);
// The same in the system's folder for temporary files, under a short name of the
// program's own ("TW-ReportDef-Saver.<8 hex digits of the target's name>.<6 hex
// digits>.tmp"), for a target whose own folder takes no new file or whose name leaves no
// room for the suffix.
IoCode CreateTempFileElsewhere(const std::string& target, std::string& tempName, FileHandle& file);

// Writes what the system still holds of an open disk file to the disk (FlushFileBuffers,
// fsync).
IoCode Flush(FileHandle& file) noexcept;
// Moves the file's read and write position back to its first byte.
IoCode SeekToStart(FileHandle& file) noexcept;

// How a finished file takes the target's name on Windows:
//   KeepIdentity - ReplaceFileA, which gives the new file an existing target's attributes,
//                  security and creation time. It needs the temporary file closed (it
//                  opens it for itself, sharing nothing) and may stop half-way
//                  (kReplacementNotMoved...).
//   OneRename    - MoveFileExA, one rename with the temporary file still held. Wine's
//                  ReplaceFileA is no single step (it renames the old file away and
//                  deletes it before it moves the new one in) and keeps nothing of the
//                  old file, which Wine does not store anyway: under Wine this road.
// ForThisSystem asks ntdll whether it is Wine's (wine_get_version). POSIX has one road.
enum class ReplaceRoad { ForThisSystem, KeepIdentity, OneRename };

// Puts the finished and flushed temporary file `from`, held open in `held`, in place of
// `to` in one step, taking the road for this system. A `to` that another program holds
// open (refused with 5 or 32) is tried again for up to a second before the code is
// returned. `held` may be closed afterwards. On POSIX the old file's mode and owner go
// to the new one first.
IoCode ReplaceTarget(FileHandle& held, const std::string& from, const std::string& to,
                     ReplaceRoad road = ReplaceRoad::ForThisSystem);

// Renames `from` to `to`, replacing whatever has that name now: the end of a replace
// that stopped half-way.
IoCode MoveReplacing(const std::string& from, const std::string& to);

// Removes a file; a failure is ignored (used to drop a temporary file).
void RemoveFileQuietly(const std::string& name) noexcept;

// `leaf` inside `folder`, joined by the system's separator (none added where `folder`
// is empty or already ends in one).
std::string JoinPath(const std::string& folder, std::string_view leaf);

// The names of the files (not folders) in `folder` (empty: the working directory), in
// no particular order. 3 where the folder does not exist.
IoCode ListFiles(const std::string& folder, std::vector<std::string>& names);

// ---- Shared by both platforms ----

// The name of a temporary file for `leaf` in `folder` (which ends in a separator, or
// is empty for the working directory), told apart from others by `number`.
std::string TempFileName(const std::string& folder, const std::string& leaf, std::uint32_t number);
// The leaf of a temporary file in the system's folder for the target whose full name is
// `fullTarget`.
std::string ElsewhereTempLeaf(const std::string& fullTarget, std::uint32_t number);
// Whether `entry` (a leaf) is one of the temporary names made for the target whose leaf
// is `leaf` (beside it) or whose full name is `fullTarget` (elsewhere).
bool IsTempFileOf(const std::string& entry, const std::string& leaf);
bool IsElsewhereTempFileOf(const std::string& entry, const std::string& fullTarget);

}  // namespace tw::platform
