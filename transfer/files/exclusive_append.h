// Adding a line to a file that many programs, on this computer and on others through a
// share, add lines to at the same time: each writer holds the file to itself (others
// may only read it) for one write at its end, so no line is ever split or mixed with
// another. Codes as in file_handle.h; nothing here throws.
//
// Implemented twice: exclusive_append_win32.cpp (kernel32, ANSI; a file server enforces
// the sharing across computers) and exclusive_append_posix.cpp (an exclusive flock).
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "file_handle.h"

namespace tw::platform {

// How long a writer waits for the others before it gives up.
inline constexpr std::chrono::milliseconds kAppendPatience{5000};

// Opens `name` (made where missing) for writing at its end, shared with readers only;
// where another writer holds it (32, a sharing violation), tries again until `patience`
// has passed. Then writes `bytes` in one call and closes the file. Returns 0, or the
// code of the step that failed (32 where the others held the file all that time).
IoCode AppendExclusively(const std::string& name, std::string_view bytes,
                         std::chrono::milliseconds patience = kAppendPatience) noexcept;

}  // namespace tw::platform
