// Conditions under which the system refuses a file or lacks a standard stream, for the
// tests of the failure codes. Each undoes itself when it goes out of scope.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tw::test {

// Makes a file refuse writing by a means that binds root as well: natively the immutable
// attribute (chattr +i); on Windows the read-only attribute, and under Wine, which lets
// root write a read-only file, chattr +i on the Linux side as well. Where the system
// still lets us write, Active() is false and WhyNot() says why.
class WriteProtectedFile {
  public:
    explicit WriteProtectedFile(std::string name);
    WriteProtectedFile(const WriteProtectedFile&) = delete;
    WriteProtectedFile& operator=(const WriteProtectedFile&) = delete;
    ~WriteProtectedFile();

    bool Active() const { return whyNot_.empty(); }
    const std::string& WhyNot() const { return whyNot_; }

  private:
    std::string name_;
    std::string whyNot_;
    std::string unixName_;  // under Wine, once chattr +i was tried
};

// Makes a folder refuse new files, while the files in it can still be written: the
// immutable attribute (chattr +i) on the folder, natively and, through Wine, on the
// Linux side. Where that cannot be done (on Windows itself, or a file system that
// refuses chattr), Active() is false and WhyNot() says why.
class FolderWithoutNewFiles {
  public:
    explicit FolderWithoutNewFiles(std::string folder);
    FolderWithoutNewFiles(const FolderWithoutNewFiles&) = delete;
    FolderWithoutNewFiles& operator=(const FolderWithoutNewFiles&) = delete;
    ~FolderWithoutNewFiles();

    bool Active() const { return whyNot_.empty(); }
    const std::string& WhyNot() const { return whyNot_; }

  private:
    std::string folder_;
    std::string whyNot_;
    std::string unixName_;  // the folder's Linux name once chattr +i was tried
};

// Holds a file open as another program would, sharing it for reading and writing but
// not for deleting or renaming, for as long as this lives: only reading it, or reading
// and writing it. POSIX has no share modes: there Active() is false.
class FileHeldByAnotherProgram {
  public:
    enum class Access { Reading, ReadingAndWriting };
    FileHeldByAnotherProgram(const std::string& name, Access access);
    FileHeldByAnotherProgram(const FileHeldByAnotherProgram&) = delete;
    FileHeldByAnotherProgram& operator=(const FileHeldByAnotherProgram&) = delete;
    ~FileHeldByAnotherProgram();

    bool Active() const { return whyNot_.empty(); }
    const std::string& WhyNot() const { return whyNot_; }

  private:
    std::intptr_t handle_ = -1;  // a HANDLE on Windows
    std::string whyNot_;
};

// Points the system's folder for temporary files (TMPDIR on POSIX, TMP and TEMP on
// Windows) at `folder` for as long as this lives.
class RedirectedTempFolder {
  public:
    explicit RedirectedTempFolder(const std::string& folder);
    RedirectedTempFolder(const RedirectedTempFolder&) = delete;
    RedirectedTempFolder& operator=(const RedirectedTempFolder&) = delete;
    ~RedirectedTempFolder();

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Makes `link` a symbolic link to the file `target` (full names, as the product is given
// them): natively with symlink(), under Wine from the Linux side (Wine's
// CreateSymbolicLinkA answers TRUE and makes nothing). Empty where it worked, else why not.
std::string MakeSymbolicLink(const std::string& target, const std::string& link);

// The id of a process of this computer that has ended and been waited for (natively a
// forked child, on Windows a started one), so that no process has that id for now; 0
// where none could be started.
std::uint32_t IdOfAnEndedProcess();

// Another process of this computer that runs for as long as this lives: natively a
// forked child that waits, on Windows a started one held suspended.
class RunningProcess {
  public:
    RunningProcess();
    RunningProcess(const RunningProcess&) = delete;
    RunningProcess& operator=(const RunningProcess&) = delete;
    ~RunningProcess();

    // 0 where none could be started.
    std::uint32_t Id() const { return id_; }

  private:
    std::uint32_t id_ = 0;
    std::intptr_t handle_ = 0;  // the process's HANDLE on Windows
};

// Gives a file the hidden attribute; false where the platform has none.
bool MarkHidden(const std::string& name);

// The process's standard input and output, replaced for as long as this lives: by
// nothing at all (as for a program started without them), or by two files. Test results
// should be checked after it is gone, since a failure message might go to the stand-in.
class ReplacedStandardStreams {
  public:
    ReplacedStandardStreams();
    ReplacedStandardStreams(const std::string& inputName, const std::string& outputName);
    ReplacedStandardStreams(const ReplacedStandardStreams&) = delete;
    ReplacedStandardStreams& operator=(const ReplacedStandardStreams&) = delete;
    ~ReplacedStandardStreams();

  private:
    void Save();

    // Descriptors natively, HANDLEs on Windows.
    std::intptr_t savedInput_ = -1;
    std::intptr_t savedOutput_ = -1;
    std::intptr_t input_ = -1;
    std::intptr_t output_ = -1;
};

}  // namespace tw::test
