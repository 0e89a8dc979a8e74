// Names in folders on POSIX, for the native build and its tests.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <memory>
#include <string_view>

#include "folders.h"
#include "posix_file_codes.h"

namespace tw::platform {
namespace {

// Lists, creates, tests, marks and deletes files and folders through POSIX calls and reports
// failures as Windows-style numbers. No state is kept between calls; the error number travels in
// errno, so it has to be read before another system call can change it. The two listings append to
// the caller's vector without clearing it and close their directory on every return path through
// this deleter.
struct DirectoryCloser {
    void operator()(DIR* directory) const noexcept { closedir(directory); }
};

// errno as the codes of folders: a missing part of the path is 3, as Windows says.
IoCode FolderCode(int error) noexcept {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return 3;  // a folder on the path is missing
        case EACCES:
        case EPERM:
        case EROFS:
            return 5;
        case ENOSPC:
        case EDQUOT:
            return 112;
        case ENAMETOOLONG:
            return 206;
        default:
            return 31;
    }
}

}  // namespace

std::string JoinPath(const std::string& folder, std::string_view leaf) {
    const bool separated = folder.empty() || folder.back() == '/';
    return folder + (separated ? "" : "/") + std::string(leaf);
}

IoCode ListFiles(const std::string& folder, std::vector<std::string>& names) {
    const std::unique_ptr<DIR, DirectoryCloser> directory(
        opendir(folder.empty() ? "." : folder.c_str()));
    // A null pointer never reaches closedir, because unique_ptr runs its deleter only on a
    // non-null one.
    if (!directory) {
        return errno == ENOENT ? 3 : CodeFor(errno);  // the folder itself is missing
    }
    while (const dirent* entry = readdir(directory.get())) {
        struct stat status {};
        const std::string name = entry->d_name;
        // stat follows links, so a symbolic link to a regular file is listed too; "." and ".."
        // drop out as directories.
        if (stat(JoinPath(folder, name).c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
            names.push_back(name);
        }
    }
    return 0;
}

IoCode FindFiles(const std::string& folder, const std::string& head, const std::string& tail,
                 std::vector<FoundFile>& found) {
    const std::unique_ptr<DIR, DirectoryCloser> directory(
        opendir(folder.empty() ? "." : folder.c_str()));
    if (!directory) {
        return errno == ENOENT ? 3 : CodeFor(errno);
    }
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = readdir(directory.get())) {
        const std::string_view name = entry->d_name;
        // The length test comes first: it keeps the subtraction below from wrapping, and stops
        // head and tail from sharing characters. With head "ab" and tail "bc", the name "abc" has
        // 3 characters, fewer than 4, and is skipped.
        if (name.size() < head.size() + tail.size() || name.substr(0, head.size()) != head ||
            name.substr(name.size() - tail.size()) != tail) {
            continue;  // only the names asked for cost a look at the file
        }
        struct stat status {};
        // lstat looks at the link itself, so symbolic links are left out here, unlike in
        // ListFiles. The folder is put in front as it stands, hence its trailing separator.
        if (lstat((folder + std::string(name)).c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
            found.push_back({std::string(name), (status.st_mode & 0222) == 0,
                             static_cast<std::int64_t>(now - status.st_mtime)});
        }
    }
    return 0;
}

IoCode CreateFolder(const std::string& name) noexcept {
    return mkdir(name.c_str(), 0777) == 0 || errno == EEXIST ? 0 : FolderCode(errno);
}

IoCode NameExists(const std::string& name, bool& exists) noexcept {
    struct stat status {};
    // A dangling symbolic link counts as existing, since lstat doesn't follow it. After a nonzero
    // code, false means only that the answer is unknown.
    exists = lstat(name.c_str(), &status) == 0;
    return exists || errno == ENOENT || errno == ENOTDIR ? 0 : FolderCode(errno);
}

IoCode MarkReadOnly(const std::string& name) noexcept {
    struct stat status {};
    // The mask clears the three write bits and keeps the rest: 0644 becomes 0444, which FindFiles
    // then reports as read-only.
    return stat(name.c_str(), &status) == 0 && chmod(name.c_str(), status.st_mode & 07555) == 0
               ? 0
               : CodeFor(errno);
}

void RemoveFileQuietly(const std::string& name) noexcept {
    unlink(name.c_str());
}

}  // namespace tw::platform
