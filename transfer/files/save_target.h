// The road of a save's lines to their file, so that the file is at every moment the
// whole old file or the whole new one:
//   1. The target is checked as opening it for writing would check it, and left as it is.
//      Its name is kept as given, unless the target is itself a symbolic link: that is
//      followed, the file it reaches gets the lines, and the link stays a link
//      (save_name.h).
//   2. What killed saves of this target left behind is removed: never the file of a save
//      still running, here or on another computer (temp_names.h).
//   3. The lines go to a new temporary file beside the target, held open until it has
//      taken the target's name, so that no other save takes it for a leftover.
//   4. Once complete, the temporary file is flushed to the disk and takes the target's
//      name in one step (ReplaceTarget). Where the system stops half-way, the temporary
//      file is the one complete copy: it is renamed once more, or kept, read-only, and
//      named in the message, never removed.
// Where that road is blocked but a plain write of the target works, the finished
// temporary file is copied into the target in place, and the target flushed:
//   - the target's folder takes no new file, or its name leaves no room for the
//     temporary file's: the temporary file goes to the system's temporary folder;
//   - the target cannot be replaced (another program holds it open without letting it
//     be deleted, or this user may change it but not replace it);
//   - the target has more than one name (hard links): in place, every name sees the
//     new bytes;
//   - the target is a symbolic link whose file cannot be named (it leads nowhere yet, or
//     its name is too long): written through the link, which creates the file.
// Only a failure while copying in place can leave the target short; every failure
// before leaves it untouched. Standard output and devices are written directly.
#pragma once

#include <string>

#include "file_system.h"

namespace tw {

class SaveTarget {
  public:
    // Every file is reached through `files`, which outlives this.
    explicit SaveTarget(platform::FileSystem& files) : files_(files) {}
    SaveTarget(const SaveTarget&) = delete;
    SaveTarget& operator=(const SaveTarget&) = delete;
    // A temporary file that has not taken its name is closed and removed.
    ~SaveTarget();

    // Steps 1 to 3 for `fileName`; raises EInOutError with the code that opening the
    // target for writing would give. An empty name (standard output) or a device uses
    // no temporary file: the caller writes `fileName` itself.
    void Prepare(const std::string& fileName);
    bool UsesTemporaryFile() const noexcept { return !temporaryName_.empty(); }
    const std::string& TemporaryName() const noexcept { return temporaryName_; }
    // The temporary file, held open, for the caller to write into.
    const platform::FileHandle& Held() const noexcept { return held_; }

    // Step 4, or the copy in place, once the caller has written every line into the
    // temporary file. Raises EInOutError.
    void PutInPlace();

  private:
    void CopyInPlace();
    void CloseHeld() noexcept;

    platform::FileSystem& files_;
    std::string target_;         // where the lines must end up (save_name.h)
    std::string temporaryName_;  // empty once it has taken its name, or kept
    platform::FileHandle held_;
    bool copyInPlace_ = false;
};

}  // namespace tw
