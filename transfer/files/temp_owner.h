// This process as the maker of temporary files, and whether the maker of one still runs:
// what lets a save's sweep leave the files of saves still running alone (temp_names.h).
//
// Implemented twice: temp_owner_win32.cpp (kernel32) and temp_owner_posix.cpp.
#pragma once

#include <cstdint>

#include "temp_names.h"

namespace tw::platform {

// The mark of this computer's name and this process's id.
TempOwner ThisProcessAsOwner() noexcept;

// Whether a process of id `process` runs on this computer. One that exists but may not
// be asked about (another user's) counts as running.
bool ProcessRuns(std::uint32_t process) noexcept;

}  // namespace tw::platform
