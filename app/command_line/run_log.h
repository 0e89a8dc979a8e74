// The line that /log adds to its file for each run: when, where, who, what and how it
// ended. Portable; run_log_win32.cpp gathers the facts and appends the line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "run_outcome.h"

namespace tw::app {

// The moment and the machine a line was written on.
struct RunLogStamp {
    // The local time, and its offset from UTC in minutes (east of Greenwich positive).
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int offsetMinutes = 0;
    std::string computer;
    std::string user;
};

// ISO 8601 with the offset: "2026-03-14T09:41:07+01:00" ("+00:00" for UTC itself).
std::string IsoTime(const RunLogStamp& stamp);

// A field as the line holds it: every byte as it is, except those that would split the
// line or the field, which become "%" and two upper-case hex digits: tabs, CR, LF and
// the other control bytes (below 20 hex, and 7F), and "%" itself ("%25"), so that the
// field can be read back exactly. File names keep their backslashes as they are.
std::string RunLogField(std::string_view text);

// The action as the log names it: its switch ("/save", "/load", "/undo", "/compare").
std::string RunLogAction(const CommandLineRequest& request);

// One line, ended by CR LF, of nine fields separated by tabs: time, computer, user,
// action, report type, file, exit code, number of changes, message. A usage error (exit
// code 2) leaves action, type and file empty, the file is empty for a standard stream,
// and the changes are empty where a run has none to count. A report type that /type Alle
// skipped has "-" for its exit code and the line it showed as its message.
std::string RunLogLine(const RunLogStamp& stamp, const TypeRun& run);

}  // namespace tw::app

namespace tw::app {

// Windows only: adds one line for each of `runs` to `logFile` (nothing where it is
// empty), all in one write, stamped with this moment, computer and user. A log that
// cannot be written is told on standard error as a warning; the caller's exit code
// stays as it is.
void AppendRunLog(const std::string& logFile, const std::vector<TypeRun>& runs) noexcept;

}  // namespace tw::app
