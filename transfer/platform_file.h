// The operating system's files, as the text file and the save need them. Every call
// returns an I/O code in Windows numbering (0 = success; 2 file not found, 3 path not
// found, 4 no handle left, 5 access denied, 32 sharing violation, 112 disk full ...);
// the POSIX build maps errno onto the same codes. Nothing here throws.
//
// Implemented twice: platform_file_win32.cpp (kernel32, ANSI) and platform_file_posix.cpp.
#pragma once

#include <cstddef>
#include <string>

namespace tw::platform {

using IoCode = int;

// ---- Part used by TextFile (its shape is the implementation's choice) ----
// class FileHandle;  RAII owner of an open file (or a borrowed standard stream).
// IoCode OpenForReading(...), OpenForWriting(...), Read(...), Write(...), Close(...)

// ---- Part used by the save to replace a target in one step ----

enum class TargetKind {
    Missing,      // no file of that name, its folder exists
    RegularFile,  // an existing disk file that we may write
    Other,        // an existing device, pipe or console ("NUL", "/dev/null"): written in place
};

// Checks that `name` could be opened for writing, exactly as OpenForWriting would, but
// without creating or emptying anything: the same codes (3 missing folder, 5 read-only
// file or a folder, 32 held open by another program ...). On success sets `kind`.
IoCode ProbeWriteTarget(const std::string& name, TargetKind& kind);

// Creates a new, empty, uniquely named file in the folder of `target` (the working
// directory for a bare name) and sets `tempName` to its name.
IoCode CreateTempFileBeside(const std::string& target, std::string& tempName);

// Moves `from` onto `to` in one step, replacing `to` where it exists
// (MoveFileExA with replace-existing and write-through; rename() on POSIX).
IoCode ReplaceFile(const std::string& from, const std::string& to);

// Removes a file; a failure is ignored (used to drop a temporary file).
void RemoveFileQuietly(const std::string& name) noexcept;

}  // namespace tw::platform
