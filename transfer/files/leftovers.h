// Which temporary files a save's sweep removes: those of one target that killed or
// failed saves left behind, never those of saves still running. The same on every
// platform; removing one where nobody holds it open is the system's part (save_road_*).
#pragma once

#include <string>
#include <vector>

namespace tw::platform {

// The names of the files in `folder` (a name's folder part, as FindFiles takes it) that
// are temporary files of `head`
// (temp_names.h) and abandoned (IsAbandoned, with this computer and its processes).
// Only files of that head are looked at; failures leave them for the next save.
std::vector<std::string> AbandonedTempFiles(const std::string& folder, const std::string& head);

}  // namespace tw::platform
