// The log's facts on Windows, and the line's way into its file.
#include <windows.h>

#include "command_line_messages.h"
#include "error_box.h"
#include "exception.h"
#include "exclusive_append.h"
#include "run_log.h"
#include "standard_handles.h"

namespace tw::app {
namespace {

// 100-nanosecond steps in a minute.
constexpr LONGLONG kFileTimeMinute = 600000000;

LONGLONG AsNumber(const SYSTEMTIME& time) {
    FILETIME file{};
    SystemTimeToFileTime(&time, &file);
    return static_cast<LONGLONG>((static_cast<ULONGLONG>(file.dwHighDateTime) << 32) |
                                 file.dwLowDateTime);
}

// The local time of this moment and its offset, the zone's rule for this date included
// (summer time).
void StampTime(RunLogStamp& stamp) {
    SYSTEMTIME utc{};
    GetSystemTime(&utc);
    SYSTEMTIME local = utc;
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
        local = utc;  // no zone to be had: the time in UTC, and says so
    }
    stamp.year = local.wYear;
    stamp.month = local.wMonth;
    stamp.day = local.wDay;
    stamp.hour = local.wHour;
    stamp.minute = local.wMinute;
    stamp.second = local.wSecond;
    const LONGLONG difference = AsNumber(local) - AsNumber(utc);
    // Whole minutes: the milliseconds are the same on both sides.
    stamp.offsetMinutes = static_cast<int>(difference / kFileTimeMinute);
}

std::string ComputerName() {
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof name;
    return GetComputerNameA(name, &size) ? std::string(name, size) : std::string();
}

std::string UserName() {
    char name[257] = {};  // UNLEN + 1
    DWORD size = sizeof name;
    return GetUserNameA(name, &size) ? std::string(name) : std::string();
}

}  // namespace

void AppendRunLog(const std::string& logFile, const std::vector<TypeRun>& runs) noexcept {
    if (logFile.empty() || runs.empty()) {
        return;
    }
    try {
        RunLogStamp stamp;
        StampTime(stamp);
        stamp.computer = ComputerName();
        stamp.user = UserName();
        std::string lines;
        for (const TypeRun& run : runs) {
            lines += RunLogLine(stamp, run);
        }
        const platform::IoCode code = platform::AppendExclusively(logFile, lines);
        if (code != 0) {
            CommandLineStreams::WriteError(
                MessageWith(messages::kLogNotWritten,
                            {logFile, ErrorBoxText(EInOutError::MessageFor(code))}) +
                "\r\n");
        }
    } catch (...) {
        // No memory for the line: the run's own outcome still stands.
        CommandLineStreams::WriteError(std::string(messages::kLogNotWrittenUnnamed) + "\r\n");
    }
}

}  // namespace tw::app
