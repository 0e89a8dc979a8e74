// What the system offers the save for putting a finished file in place.
//
// The save writes its lines into a temporary file, flushes it and only then gives it
// the target's name in one step, so that the target is at every moment the whole old
// file or the whole new one, and a failed save leaves it as it was. Where that road is
// blocked but a plain write of the target works, the finished temporary file is copied
// into the target in place instead (the copy is the save's own, through the FileSystem:
// save_target.h). Codes as in file_handle.h.
//
// Implemented twice: save_road_win32.cpp (kernel32, ANSI) and save_road_posix.cpp.
#pragma once

#include <string>

#include "file_handle.h"
#include "save_name.h"

namespace tw::platform {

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

// The name under which a save replaces the existing or missing target `name`, and
// whether it must write through `name` in place instead (save_name.h): the name as
// given, unless `name` is itself a symbolic link, which is followed to the file it leads
// to. Its folder is where the temporary file goes.
IoCode ResolveFinalName(const std::string& name, SaveName& chosen);

// Removes what killed saves of `target` left behind: files of the temporary names made
// for it, beside it and in the system's folder for temporary files, that are abandoned
// (temp_names.h: not read-only, and made by an ended process of this computer or older
// than an hour) and can be opened exclusively (a save still running holds its own open
// for most of its time). Only files of those names are asked for, not whole folders.
// Failures are ignored.
void RemoveStaleTempFiles(const std::string& target) noexcept;

// Creates a new, empty file in the folder of `target` (the working directory for a bare
// name), named after the target and this process ("layout.twr.<computer>.<process>.
// <number>.tmp", temp_names.h: one that a killed process leaves behind shows what it
// belongs to), sets `tempName` to its name and holds it open in `file` for reading and
// writing. While it is held, others may read and rename it but neither write nor remove
// it.
IoCode CreateTempFileBeside(const std::string& target, std::string& tempName, FileHandle& file);
// The same in the system's folder for temporary files, under a short name of the
// program's own ("TW-ReportDef-Saver.<8 hex digits of the target's name>.<computer>.
// <process>.<number>.tmp"), for a target whose own folder takes no new file or whose name
// leaves no room for the suffix.
IoCode CreateTempFileElsewhere(const std::string& target, std::string& tempName, FileHandle& file);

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

}  // namespace tw::platform
