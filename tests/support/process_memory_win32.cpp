#include <windows.h>
// psapi.h needs windows.h in front of it.
#include <psapi.h>

#include "process_memory.h"

namespace tw::test {

ProcessMemory CurrentProcessMemory() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        return {};
    }
    return {counters.WorkingSetSize, counters.PeakWorkingSetSize};
}

}  // namespace tw::test
