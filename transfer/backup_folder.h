// What the backups need of the system besides the save's own files: the user's
// application-data folder, folders made and listed, names looked up and removed, and
// the local time. Codes are I/O codes as in platform_file.h (0 = success).
//
// Implemented twice: backup_folder_win32.cpp (kernel32, ANSI; shell32 loaded only when
// asked) and backup_folder_posix.cpp (the native build and its tests).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform_file.h"

namespace tw::platform {

// `leaf` inside `folder`, joined by the system's separator (none added where `folder`
// already ends in one).
std::string JoinPath(const std::string& folder, std::string_view leaf);

// Makes the folder `name`; 0 also where a folder or file of that name exists already.
// Its parent must exist (3 where it does not).
IoCode CreateFolder(const std::string& name) noexcept;

// The names of the files (not folders) in `folder`, in no particular order. 3 where the
// folder does not exist.
IoCode ListFiles(const std::string& folder, std::vector<std::string>& names);

// Whether anything exists under `name`.
IoCode NameExists(const std::string& name, bool& exists) noexcept;

IoCode RemoveFile(const std::string& name) noexcept;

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
