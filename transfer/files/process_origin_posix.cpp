// Who wrote a record, natively: the host name, the session id, the process id and its
// start time in clock ticks since boot (/proc/<id>/stat, field 22).
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "process_origin.h"

namespace tw::platform {
namespace {

// 0 where /proc does not tell.
std::uint64_t StartTicks(pid_t process) {
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command's name stands in parentheses and may hold anything: count from after it.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    // Field 3 (state) is the first after the name; the start time is field 22.
    for (int number = 3; number <= 22 && fields >> field; ++number) {
        if (number == 22) {
            return std::stoull(field);
        }
    }
    return 0;
}

}  // namespace

ProcessOrigin ThisProcessOrigin() {
    ProcessOrigin origin;
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) == 0) {
        origin.computer = name;
    }
    const pid_t session = getsid(0);
    origin.session = session < 0 ? 0 : static_cast<std::uint32_t>(session);
    origin.process = static_cast<std::uint32_t>(getpid());
    origin.started = StartTicks(getpid());
    return origin;
}

bool StillRunning(const ProcessOrigin& origin) {
    const auto process = static_cast<pid_t>(origin.process);
    if (process <= 0 || (kill(process, 0) != 0 && errno == ESRCH)) {
        return false;
    }
    const std::uint64_t started = StartTicks(process);
    return started == 0 || started == origin.started;
}

}  // namespace tw::platform
