// The names of a save's temporary files, and how a save tells its own leftovers from
// other files and from the files of saves still running. The same on every platform.
//
// A temporary file is named after what it belongs to, then who made it:
//   beside the target:  "<target's leaf>.<computer>.<process>.<number>.tmp"
//   elsewhere:          "TW-ReportDef-Saver.<8 hex digits of the target's full name>
//                        .<computer>.<process>.<number>.tmp"
// with <computer> 8 hex digits marking the computer's name, <process> the id of the
// process in decimal (as the task manager shows it) and <number> 4 hex digits. Earlier
// versions named them "<head>.<6 hex digits>.tmp", without their maker.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tw::platform {

// Who made a temporary file.
struct TempOwner {
    std::uint32_t computer = 0;  // ComputerMark of the computer's name
    std::uint32_t process = 0;   // the process's id
};

// A short mark of a name (FNV-1a, ASCII letters in one case: Windows takes a name in any
// case): of the computer's name, and of a target's full name elsewhere.
std::uint32_t NameMark(const std::string& name);

// The head of the temporary files in the system's folder for the target whose full name
// is `fullTarget`; beside a target, the head is the target's leaf.
std::string ElsewhereHead(const std::string& fullTarget);
// The leaf of a temporary file with that head, made by `owner`, told apart from the
// owner's others by `number`.
std::string TempLeaf(const std::string& head, const TempOwner& owner, std::uint32_t number);

// What the leaf `entry` tells of itself as a temporary file of `head`.
enum class TempNameKind {
    NotOurs,  // another file, never touched
    Earlier,  // the name of an earlier version: its maker is not known
    Owned,    // a name with its maker
};
struct TempNameFound {
    TempNameKind kind = TempNameKind::NotOurs;
    TempOwner owner;  // where Owned
};
TempNameFound ParseTempLeaf(const std::string& entry, const std::string& head);

// What the sweep of leftovers knows of one file of our temporary names.
struct LeftoverFacts {
    TempNameFound name;
    bool readOnly = false;        // kept on purpose: a failed save named it in its message
    std::int64_t ageSeconds = 0;  // since its last write, by this computer's clock
};

// A leftover older than this belongs to no save still running, whoever made it: a save
// lasts seconds, and this leaves room for the clocks of the computers on a share to
// differ.
inline constexpr std::int64_t kAbandonedAfterSeconds = 60 * 60;

// Whether the sweep may remove a leftover: never a read-only one; one of this computer
// (`thisComputer`) whose process has ended (`processRuns` asked of its id); any older
// than kAbandonedAfterSeconds. A running save's file may be closed for a moment (while
// Windows' ReplaceFileA has it), so neither an open test nor the name alone decides.
bool IsAbandoned(const LeftoverFacts& found, std::uint32_t thisComputer,
                 const std::function<bool(std::uint32_t)>& processRuns);

}  // namespace tw::platform
