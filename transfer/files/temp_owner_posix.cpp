// This process as the maker of temporary files, on POSIX: the host name and the
// process id.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "temp_owner.h"

namespace tw::platform {

TempOwner ThisProcessAsOwner() noexcept {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) {
        name[0] = '\0';  // no name: the mark of an empty one
    }
    const auto process = static_cast<std::uint32_t>(getpid());
    try {
        return {NameMark(std::string(name, strnlen(name, sizeof name))), process};
    } catch (...) {
        return {NameMark({}), process};
    }
}

bool ProcessRuns(std::uint32_t process) noexcept {
    // Signal 0 only asks: EPERM is another user's process, which runs. A process that
    // has ended but is not yet waited for (a zombie) still counts.
    return kill(static_cast<pid_t>(process), 0) == 0 || errno == EPERM;
}

}  // namespace tw::platform
