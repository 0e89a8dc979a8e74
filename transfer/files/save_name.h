// Which name a save replaces for the name it was given. The same on every platform: the
// system's part (save_road_win32.cpp, save_road_posix.cpp) only gathers what the system
// says of the target, and this decides.
//
// The given name is kept wherever it works. A drive made with `subst`, a mapped network
// drive, an 8.3 name or a junction on the way all reach the same file under the given
// name; spelling it out in full (S: as C:\a\long\folder, M: as \\server\share) can make
// it too long for the ANSI functions and names a path the user never typed. Only a
// target that is itself a symbolic link is followed, so that the link stays a link and
// the file it leads to gets the new bytes. Where that file cannot be named (the link
// leads nowhere yet, or its name is too long), the bytes are written through the link
// in place, as a plain open of the link would write them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace tw::platform {

// What the system says of an existing or missing save target.
struct TargetFacts {
    // Wine shows a Linux symbolic link as a plain file and never spells out a drive
    // letter: there the name the system resolves is taken wherever it differs, so that
    // a link (seen only that way) still stays a link.
    bool underWine = false;
    // The target's own entry is a symbolic link (Windows: its reparse tag), whether or
    // not the file it leads to exists.
    bool symbolicLink = false;
    // The file a plain write of the target reaches, every link followed, as a name the
    // file functions take; none where the system cannot name it (or was not asked).
    std::optional<std::string> finalName;
    // `finalName` names the file as the given name does (no link on the way).
    bool finalIsGiven = false;
    // The longest name the system's file functions take.
    std::size_t longestName = 0;
};

struct SaveName {
    std::string name;      // the name the save replaces, and beside which its temporary file goes
    bool inPlace = false;  // written in place through the given name: a link whose file
                           // cannot be named
};

SaveName ChooseSaveName(const std::string& given, const TargetFacts& facts);

}  // namespace tw::platform
