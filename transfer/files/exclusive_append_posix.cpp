// Adding to a shared file natively: O_APPEND puts every write at the file's end, and an
// exclusive flock, which readers do not take, keeps every other writer out until the
// file is closed (Linux knows no sharing modes; writers of this program all take it).
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "exclusive_append.h"
#include "posix_file_codes.h"

namespace tw::platform {

IoCode AppendExclusively(const std::string& name, std::string_view bytes,
                         std::chrono::milliseconds patience) noexcept {
    const int fd = OpenRetrying(name, O_WRONLY | O_APPEND | O_CREAT);
    if (fd < 0) {
        return OpenFailureCode(name, errno);
    }
    FileHandle file = FileHandle::Owning(fd);
    const auto start = std::chrono::steady_clock::now();
    for (unsigned attempt = 0; flock(fd, LOCK_EX | LOCK_NB) != 0; ++attempt) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return CodeFor(errno);
        }
        if (std::chrono::steady_clock::now() - start >= patience) {
            return 32;  // held by the others all that time, as a sharing violation
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10 + (attempt * 13) % 40));
    }
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    const IoCode code = written < 0                                         ? CodeFor(errno)
                        : static_cast<std::size_t>(written) != bytes.size() ? 112
                                                                            : 0;
    const IoCode closed = file.Close();
    return code != 0 ? code : closed;
}

}  // namespace tw::platform
