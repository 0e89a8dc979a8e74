// The lock's messages, alike on every platform.
#include "instance_lock.h"

namespace tw {

std::string LockBusyMessage(unsigned waitMilliseconds) {
    const unsigned seconds = (waitMilliseconds + 999) / 1000;
    return "Ein anderes TW-ReportDef-Saver arbeitet gerade an den Layouts (" +
           std::to_string(seconds) + (seconds == 1 ? " Sekunde" : " Sekunden") +
           " gewartet). Bitte später noch einmal versuchen";
}

}  // namespace tw
