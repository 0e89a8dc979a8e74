/*
 * Sets up refused files, missing streams and other processes by means of chattr, TMPDIR, fork and
 * duplicated descriptors. Each constructor makes its change and keeps what its destructor needs to
 * take it back. For the two chattr classes that is an empty reason text, so an attribute that was
 * never set is not cleared either.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "file_conditions.h"

namespace tw::test {
namespace {

// Gives 0 only if the shell ran and chattr succeeded. The single quotes keep the shell from
// splitting a name at spaces or expanding a $ in it.
int RunChattr(const char* flag, const std::string& name) {
    const std::string command = std::string("chattr ") + flag + " '" + name + "' 2>/dev/null";
    return std::system(command.c_str());
}

}  // namespace

WriteProtectedFile::WriteProtectedFile(std::string name) : name_(std::move(name)) {
    if (RunChattr("+i", name_) != 0) {
        whyNot_ = "chattr +i does not work on " + name_ + " (file system or rights)";
    }
}

WriteProtectedFile::~WriteProtectedFile() {
    if (Active()) {
        RunChattr("-i", name_);
    }
}

FolderWithoutNewFiles::FolderWithoutNewFiles(std::string folder) : folder_(std::move(folder)) {
    unixName_ = folder_;
    if (RunChattr("+i", folder_) != 0) {
        whyNot_ = "chattr +i does not work on " + folder_ + " (file system or rights)";
    }
}

FolderWithoutNewFiles::~FolderWithoutNewFiles() {
    // Until this has run, the files in the folder cannot be deleted or renamed either, so removing
    // the folder must come later.
    if (Active()) {
        RunChattr("-i", unixName_);
    }
}

FileHeldByAnotherProgram::FileHeldByAnotherProgram(const std::string&, Access)
    : whyNot_("POSIX has no share modes: an open file never keeps another from replacing it") {}

FileHeldByAnotherProgram::~FileHeldByAnotherProgram() = default;

RedirectedTempFolder::RedirectedTempFolder(const std::string& folder) {
    const char* before = std::getenv("TMPDIR");
    // The old value is copied before setenv, which may invalidate getenv's pointer. An unset
    // TMPDIR is kept apart from an empty one.
    saved_.emplace_back("TMPDIR",
                        before == nullptr ? std::nullopt : std::optional<std::string>(before));
    setenv("TMPDIR", folder.c_str(), 1);
}

RedirectedTempFolder::~RedirectedTempFolder() {
    for (const auto& [name, value] : saved_) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
}

std::string MakeSymbolicLink(const std::string& target, const std::string& link) {
    std::error_code error;
    std::filesystem::create_symlink(target, link, error);
    return error ? "cannot link " + link + " to " + target + ": " + error.message() : std::string();
}

std::uint32_t IdOfAnEndedProcess() {
    const pid_t child = fork();
    if (child == 0) {
        // _exit skips flushing the stdio buffers inherited from the parent, whose pending output
        // would otherwise appear twice.
        _exit(0);
    }
    // Until waitpid collects it, the ended child is a zombie and its id stays taken.
    if (child < 0 || waitpid(child, nullptr, 0) != child) {
        return 0;
    }
    return static_cast<std::uint32_t>(child);
}

RunningProcess::RunningProcess() {
    const pid_t child = fork();
    if (child == 0) {
        for (;;) {
            pause();  // until the parent ends it
        }
    }
    id_ = child > 0 ? static_cast<std::uint32_t>(child) : 0;
}

RunningProcess::~RunningProcess() {
    // An id of 0 must not reach kill, which would then end this whole process group.
    if (id_ != 0) {
        kill(static_cast<pid_t>(id_), SIGKILL);
        waitpid(static_cast<pid_t>(id_), nullptr, 0);
    }
}

bool MarkHidden(const std::string&) {
    return false;
}

void ReplacedStandardStreams::Save() {
    std::fflush(stdout);
    savedInput_ = dup(STDIN_FILENO);
    savedOutput_ = dup(STDOUT_FILENO);
}

ReplacedStandardStreams::ReplacedStandardStreams() {
    Save();
    close(STDIN_FILENO);
    close(STDOUT_FILENO);
}

ReplacedStandardStreams::ReplacedStandardStreams(const std::string& inputName,
                                                 const std::string& outputName) {
    Save();
    // Close-on-exec applies to these descriptors only: the copies dup2 makes on 0 and 1 lack it,
    // so started programs inherit them.
    input_ = open(inputName.c_str(), O_RDONLY | O_CLOEXEC);
    output_ = open(outputName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    dup2(static_cast<int>(input_), STDIN_FILENO);
    dup2(static_cast<int>(output_), STDOUT_FILENO);
}

ReplacedStandardStreams::~ReplacedStandardStreams() {
    dup2(static_cast<int>(savedInput_), STDIN_FILENO);
    dup2(static_cast<int>(savedOutput_), STDOUT_FILENO);
    for (const std::intptr_t fd : {savedInput_, savedOutput_, input_, output_}) {
        if (fd >= 0) {
            close(static_cast<int>(fd));
        }
    }
}

}  // namespace tw::test
