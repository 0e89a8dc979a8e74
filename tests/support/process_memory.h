// The memory of the running process, as Windows reports it (GetProcessMemoryInfo).
//
// Under Wine 8 the working set and its peak are Linux's resident set and its
// high-water mark (VmRSS, VmHWM), so the peak is a true peak. The page-file figures
// are not: Wine gives the current private memory as both the usage and its "peak".
#pragma once

#include <cstddef>

namespace tw::test {

struct ProcessMemory {
    std::size_t workingSet = 0;
    std::size_t peakWorkingSet = 0;  // the most ever resident since the process began
};

ProcessMemory CurrentProcessMemory();

}  // namespace tw::test
