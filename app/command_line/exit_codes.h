// The exit codes a script sees, for every run of the command line and its log.
#pragma once

namespace tw::app {

inline constexpr int kExitDone = 0;  // for /compare: the load would change nothing
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitChanges = 3;  // /compare: the load would change something

}  // namespace tw::app
