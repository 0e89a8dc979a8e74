// A file that comes to the window from outside: the one name the program was started
// with (Explorer's "Open with", a file dragged onto the program's icon, an association
// the user made), or a file dropped onto the window. Its name goes into File-Name, and
// nothing is loaded or saved until the user clicks.
//
// Names come in UTF-16 and must reach File-Name in the ANSI code page exactly, as the
// undo records' folder does (backup_folder.h): as they are, else in their short (8.3)
// form; a name with neither is refused, saying why, rather than taken as a look-alike
// that names another file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup_folder.h"

namespace tw::app {

// Whether `name` is a full path: a drive and a separator ("C:\x.twr", "C:/x.twr"), or a
// name of a network share or of the system's own namespace ("\\server\share\x.twr",
// "\\?\C:\x.twr"). Not a relative name, a drive's working folder ("C:x.twr") or a switch.
bool IsFullPath(std::u16string_view name);

// A name for File-Name, or why there is none.
struct TakenName {
    std::optional<std::string> name;  // in the ANSI code page
    std::string refusal;              // where there is none: the text of the box that says why
};

// `name` in the ANSI code page, as it is or in its short form.
TakenName TakeName(const std::u16string& name, const platform::PathNameConversion& conversion = {});

// The box's text for a name that cannot be taken; `shown` is the name with the code
// page's replacement character for each one it lacks.
std::string NameNotTakenMessage(std::string_view shown);

// Windows only: the name in File-Name of a window started with `arguments` (behind the
// program's own name), where they are one name: an existing file (not a folder) named
// by a full path. None for any other arguments: the command line takes those, and a
// lone argument that is not such a name is its usage error, so that a script that
// forgot /load never waits for a window that nobody sees.
std::optional<TakenName> FileToOpen(const std::vector<std::wstring>& arguments);

// Windows only: whether `name` is an existing folder.
bool IsFolder(const std::u16string& name);

}  // namespace tw::app
