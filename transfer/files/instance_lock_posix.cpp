// The lock natively: flock() on a file, asked again every few milliseconds until the
// wait is over. The system lets it go with the process that held it, as Windows hands
// an abandoned mutex to the next one waiting.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "files_messages.h"
#include "instance_lock.h"

namespace tw {

std::string InstanceLock::UserLockName() {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
           "/TW-ReportDef-Saver-" + std::to_string(getuid()) + ".lock";
}

InstanceLock::InstanceLock(const std::string& name, unsigned waitMilliseconds) {
    const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw ELockError(MessageWith(messages::kLockCannotBeMade, {std::to_string(errno)}));
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            close(fd);
            throw ELockBusy(LockBusyMessage(waitMilliseconds));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    native_ = fd;
}

InstanceLock::~InstanceLock() {
    close(static_cast<int>(native_));  // lets the lock go
}

}  // namespace tw
