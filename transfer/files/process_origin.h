// Who wrote an undo record: the computer, the session and the process. The recovery of a
// killed step applies an open record only where this computer wrote it and the process
// that wrote it is gone: a record of another computer (a folder shared where the
// registry is not) or of a step still running is left alone.
//
// Implemented twice: process_origin_win32.cpp (the computer's DNS name, the session of
// the process, its id and creation time) and process_origin_posix.cpp (the host name,
// the session id, the process id and its start time in clock ticks).
#pragma once

#include <cstdint>
#include <string>

namespace tw::platform {

struct ProcessOrigin {
    std::string computer;       // the computer's name, as the system gives it
    std::uint32_t session = 0;  // for people: which logon session of the computer
    std::uint32_t process = 0;  // the process id
    std::uint64_t started = 0;  // when that process started: tells it from a later one
                                // that got the same id
    bool operator==(const ProcessOrigin&) const = default;
};

// This process's origin. The computer's name is empty where the system gives none.
ProcessOrigin ThisProcessOrigin();

// Whether the process of `origin` (written on this computer) still runs: one of its id
// that started at the same time. Where the system cannot tell, it is taken to run, so
// that a record is never applied under a step that may still be making it.
bool StillRunning(const ProcessOrigin& origin);

}  // namespace tw::platform
