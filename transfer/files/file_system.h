// The files and folders a save, a load or an undo record touches, behind one interface, so that
// a test can stand between the core and the system: fail a chosen call with a chosen
// code, or count the handles that are open. The core reaches every file and folder
// through a FileSystem; the program gives it SystemFiles(), which is the operating
// system's own (file_handle.h, save_road.h, folders.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "file_handle.h"
#include "save_road.h"

namespace tw::platform {

class FileSystem {
  public:
    virtual ~FileSystem() = default;

    virtual IoCode OpenForReading(const std::string& name, FileHandle& file) = 0;
    virtual IoCode OpenForWriting(const std::string& name, FileHandle& file) = 0;
    // What the undo records need: a file made new under a name nobody has, and one
    // changed in place (see file_handle.h).
    virtual IoCode CreateNewFile(const std::string& name, FileHandle& file) = 0;
    virtual IoCode OpenForUpdate(const std::string& name, FileHandle& file) = 0;
    // Borrowed standard streams; StandardInput() makes no test of its own.
    virtual FileHandle StandardInput() = 0;
    virtual FileHandle StandardOutput() = 0;
    virtual bool HasStandardOutput() = 0;
    // True where `file` is a console, which takes reads of at most 16 KiB.
    virtual bool IsConsole(const FileHandle& file) noexcept = 0;

    virtual IoCode Read(FileHandle& file, char* buffer, std::size_t capacity,
                        std::size_t& got) noexcept = 0;
    virtual IoCode Write(FileHandle& file, const char* bytes, std::size_t count) noexcept = 0;
    // Closes an owned file or lets a borrowed stream go; the handle is empty afterwards.
    virtual IoCode Close(FileHandle& file) noexcept = 0;

    // What the save needs to put a finished file in place (see save_road.h).
    virtual IoCode ProbeWriteTarget(const std::string& name, TargetKind& kind) = 0;
    virtual IoCode ResolveFinalName(const std::string& name, SaveName& chosen) = 0;
    virtual void RemoveStaleTempFiles(const std::string& target) = 0;
    virtual IoCode CreateTempFileBeside(const std::string& target, std::string& tempName,
                                        FileHandle& file) = 0;
    virtual IoCode CreateTempFileElsewhere(const std::string& target, std::string& tempName,
                                           FileHandle& file) = 0;
    virtual IoCode Flush(FileHandle& file) noexcept = 0;
    virtual IoCode SeekToStart(FileHandle& file) noexcept = 0;
    virtual IoCode SeekTo(FileHandle& file, std::uint64_t offset) noexcept = 0;
    virtual IoCode ReplaceTarget(FileHandle& held, const std::string& from,
                                 const std::string& to) = 0;
    virtual IoCode MoveReplacing(const std::string& from, const std::string& to) = 0;
    virtual void RemoveFileQuietly(const std::string& name) = 0;
    // Keeps a file from every save's sweep of leftovers (temp_names.h).
    virtual IoCode MarkReadOnly(const std::string& name) = 0;

    // What the undo records need of their folder (see folders.h).
    virtual IoCode ListFiles(const std::string& folder, std::vector<std::string>& names) = 0;
    virtual IoCode CreateFolder(const std::string& name) = 0;
    virtual IoCode NameExists(const std::string& name, bool& exists) = 0;
};

// The operating system's files. Stateless: one object serves every caller.
FileSystem& SystemFiles() noexcept;

}  // namespace tw::platform
