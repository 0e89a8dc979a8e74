// What the backups need of the system besides the save's own files (platform_file.h,
// which also joins names and lists a folder): the user's application-data folder,
// folders made, names looked up, and the local time. Codes are I/O codes as in
// platform_file.h (0 = success).
//
// Implemented twice: backup_folder_win32.cpp (kernel32, ANSI; shell32 loaded only when
// asked) and backup_folder_posix.cpp (the native build and its tests).
#pragma once

#include <optional>
#include <string>

#include "platform_file.h"

namespace tw::platform {

// Makes the folder `name`; 0 also where a folder or file of that name exists already.
// Its parent must exist (3 where it does not).
IoCode CreateFolder(const std::string& name) noexcept;

// Whether anything exists under `name`.
IoCode NameExists(const std::string& name, bool& exists) noexcept;

struct LocalTime {
    int year = 0;
    int month = 0;  // 1-12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};
LocalTime LocalTimeNow() noexcept;

// The environment variable `name`; none where it is not set or empty.
std::optional<std::string> EnvironmentVariable(const char* name);

// The user's application-data folder as the shell keeps it (SHGetFolderPathA,
// CSIDL_APPDATA), with shell32 loaded now, not at start-up; none where it cannot be had
// (natively there is no shell).
std::optional<std::string> ShellAppDataFolder();

}  // namespace tw::platform
