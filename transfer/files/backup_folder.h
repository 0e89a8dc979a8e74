// What the undo records need of the system besides their files (folders.h): the user's
// local application-data folder, read exactly, and the local time. The window takes a file's
// name that comes from outside (a lone argument, a file dropped onto it) the same way.
//
// The folder's name comes from the system in UTF-16 and must become a name in the ANSI
// code page, through which every file of the program is reached, without a character
// changed on the way: "C:\Users\Łukasz" read through the ANSI functions becomes
// "C:\Users\Lukasz", another folder. Where the code page cannot hold the name, its short
// (8.3) form serves, if the code page holds that exactly; otherwise there is none.
//
// Implemented twice: backup_folder_win32.cpp (kernel32's wide functions; shell32 loaded
// only when asked, system_library_win32.h) and backup_folder_posix.cpp (the native build
// and its tests).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ansi_code_page.h"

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

// The environment variable `name` as the system holds it (GetEnvironmentVariableW); none
// where it is not set or empty.
std::optional<std::u16string> EnvironmentVariable(const char* name);

// The user's local application-data folder as the shell keeps it (SHGetFolderPathW,
// CSIDL_LOCAL_APPDATA), with shell32 loaded now, not at start-up; none where it cannot be
// had (natively there is no shell). Local, not roaming: a roaming folder may be redirected
// to a server and shared by the user's sessions on other computers, each with a registry
// of its own.
std::optional<std::u16string> ShellLocalAppDataFolder();

// The short (8.3) form of the existing `name` (GetShortPathNameW); none where the system
// gives none (natively always).
std::optional<std::u16string> ShortPathName(const std::u16string& name);

// How a folder's or file's UTF-16 name reaches the ANSI code page; a test gives its own.
struct PathNameConversion {
    std::function<std::optional<std::string>(std::u16string_view)> exactly = ExactlyInAnsiCodePage;
    std::function<std::u16string(std::string_view)> back = FromAnsiCodePage;
    std::function<std::optional<std::u16string>(const std::u16string&)> shortForm = ShortPathName;
};

// `path` (a folder or a file) in the ANSI code page: as it is where the code page holds
// it exactly and it converts back unchanged; else its short form where that does; none
// where neither does.
std::optional<std::string> AnsiPathName(const std::u16string& path,
                                        const PathNameConversion& conversion = {});

}  // namespace tw::platform
