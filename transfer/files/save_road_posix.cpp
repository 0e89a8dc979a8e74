// The save's road to its file on POSIX, for the native build and its tests. POSIX has no
// share modes: nothing here keeps another program from writing a file we have open, so
// code 32 for a file in use does not arise natively. A save's temporary file is held with
// an exclusive advisory lock (flock) instead, which is what keeps another save from
// taking it for a leftover.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

#include "folders.h"
#include "leftovers.h"
#include "posix_file_codes.h"
#include "save_road.h"
#include "temp_names.h"
#include "temp_owner.h"

namespace tw::platform {
namespace {

std::string FullName(const std::string& name) {
    if (!name.empty() && name.front() == '/') {
        return name;
    }
    const std::unique_ptr<char, decltype(&std::free)> here(getcwd(nullptr, 0), &std::free);
    return here ? std::string(here.get()) + "/" + name : name;
}

}  // namespace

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

IoCode ResolveFinalName(const std::string& name, SaveName& chosen) {
    TargetFacts facts;
    struct stat entry {};
    facts.symbolicLink = lstat(name.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode);
    facts.longestName = PATH_MAX - 1;
    if (facts.symbolicLink) {
        const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(name.c_str(), nullptr),
                                                                   &std::free);
        if (resolved) {  // else the link leads nowhere yet
            facts.finalName = resolved.get();
            facts.finalIsGiven = *facts.finalName == FullName(name);
        }
    }
    chosen = ChooseSaveName(name, facts);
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

// Creates a new, empty temporary file of `head` in `folder` (temp_names.h), made by this
// process, with the mode a new file of the save gets (0666 less the umask), holds it
// open and locked; never one that exists.
IoCode CreateUniqueFile(const std::string& folder, const std::string& head, std::string& name,
                        FileHandle& file) {
    const TempOwner owner = ThisProcessAsOwner();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto seed = static_cast<std::uint32_t>(now.tv_nsec);
    IoCode code = 80;  // the file exists
    for (std::uint32_t attempt = 0; attempt < 100 && code == 80; ++attempt) {
        std::string candidate = folder + TempLeaf(head, owner, seed + attempt * 0x9E3779B1u);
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
        for (const std::string& name : AbandonedTempFiles(folder, target.substr(folder.size()))) {
            RemoveUnlocked(name);
        }
        const std::string head = ElsewhereHead(FullName(target));
        for (const std::string& name : AbandonedTempFiles(SystemTempFolder(), head)) {
            RemoveUnlocked(name);
        }
    } catch (...) {
        // No memory for the names: the leftovers stay for the next save.
    }
}

IoCode CreateTempFileBeside(const std::string& target, std::string& tempName, FileHandle& file) {
    const std::string folder = FolderOf(target);
    return CreateUniqueFile(folder, target.substr(folder.size()), tempName, file);
}

IoCode CreateTempFileElsewhere(const std::string& target, std::string& tempName, FileHandle& file) {
    return CreateUniqueFile(SystemTempFolder(), ElsewhereHead(FullName(target)), tempName, file);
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

}  // namespace tw::platform
