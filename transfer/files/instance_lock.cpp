// The lock's messages, alike on every platform.
#include "instance_lock.h"

#include "files_messages.h"

namespace tw {

std::string LockBusyMessage(unsigned waitMilliseconds) {
    const unsigned seconds = (waitMilliseconds + 999) / 1000;
    return seconds == 1 ? std::string(messages::kLockBusyOneSecond)
                        : MessageWith(messages::kLockBusy, {std::to_string(seconds)});
}

}  // namespace tw
