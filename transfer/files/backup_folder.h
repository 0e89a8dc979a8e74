// What the backups need of the system besides their files (folders.h): the user's
// application-data folder and the local time.
//
// Implemented twice: backup_folder_win32.cpp (kernel32, ANSI; shell32 loaded only when
// asked) and backup_folder_posix.cpp (the native build and its tests).
#pragma once

#include <optional>
#include <string>

namespace tw::platform {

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
