// Names in folders: joining them, listing a folder, making one, asking whether a name
// is taken, removing a file. Codes as in file_handle.h.
//
// Implemented twice: folders_win32.cpp (kernel32, ANSI) and folders_posix.cpp.
#pragma once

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

// Makes the folder `name`; 0 also where a folder or file of that name exists already.
// Its parent must exist (3 where it does not).
IoCode CreateFolder(const std::string& name) noexcept;

// Whether anything exists under `name`.
IoCode NameExists(const std::string& name, bool& exists) noexcept;

// Removes a file; a failure is ignored (used to drop a temporary file or an old undo record).
void RemoveFileQuietly(const std::string& name) noexcept;

}  // namespace tw::platform
