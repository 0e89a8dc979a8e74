// The names of a save's temporary files, and how a save tells its own leftovers from
// other files. The same on every platform.
#pragma once

#include <cstdint>
#include <string>

namespace tw::platform {

// The name of a temporary file for `leaf` in `folder` (which ends in a separator, or
// is empty for the working directory), told apart from others by `number`.
std::string TempFileName(const std::string& folder, const std::string& leaf, std::uint32_t number);
// The leaf of a temporary file in the system's folder for the target whose full name is
// `fullTarget`.
std::string ElsewhereTempLeaf(const std::string& fullTarget, std::uint32_t number);
// Whether `entry` (a leaf) is one of the temporary names made for the target whose leaf
// is `leaf` (beside it) or whose full name is `fullTarget` (elsewhere).
bool IsTempFileOf(const std::string& entry, const std::string& leaf);
bool IsElsewhereTempFileOf(const std::string& entry, const std::string& fullTarget);

}  // namespace tw::platform
