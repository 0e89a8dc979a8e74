// Names in folders: joining them, listing a folder, making one, asking whether a name
// is taken, removing a file. Codes as in file_handle.h.
//
// Implemented twice: folders_win32.cpp (kernel32, ANSI) and folders_posix.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "file_handle.h"

namespace tw::platform {

// `leaf` inside `folder`, joined by the system's separator (none added where `folder`
// is empty or already ends in one).
std::string JoinPath(const std::string& folder, std::string_view leaf);

// The names of the files (not folders) in `folder` (empty: the working directory), in
// no particular order. 3 where the folder does not exist.
IoCode ListFiles(const std::string& folder, std::vector<std::string>& names);

// A file found by FindFiles.
struct FoundFile {
    std::string name;  // its leaf
    bool readOnly = false;
    std::int64_t ageSeconds = 0;  // since its last write, by this computer's clock
};

// The files (not folders, not symbolic links) in `folder` whose names begin with `head`
// and end with `tail`. `folder` is the front of the files' names, as a name's folder part
// is: empty for the working directory, else ending in a separator or, on Windows, in the
// ':' of a drive's working folder ("C:"). Windows is asked for exactly those
// (FindFirstFileA with "<head>*<tail>"), so that a folder of many other files costs
// little; it matches 8.3 names as well, so a file may come back whose own name does not
// fit: the caller checks each name. 3 where the folder does not exist.
IoCode FindFiles(const std::string& folder, const std::string& head, const std::string& tail,
                 std::vector<FoundFile>& found);

// Makes the folder `name`; 0 also where a folder or file of that name exists already.
// Its parent must exist (3 where it does not).
IoCode CreateFolder(const std::string& name) noexcept;

// Whether anything exists under `name`.
IoCode NameExists(const std::string& name, bool& exists) noexcept;

// Gives a file the read-only attribute (POSIX: takes away every write permission).
IoCode MarkReadOnly(const std::string& name) noexcept;

// Removes a file; a failure is ignored (used to drop a temporary file or an old undo record).
void RemoveFileQuietly(const std::string& name) noexcept;

}  // namespace tw::platform
