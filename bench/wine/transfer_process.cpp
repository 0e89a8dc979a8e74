// A load in a process of its own that reports how far it raised the process's peak
// memory (the program's own command line runs the loads and saves that are timed): the
// program's load, rehearsed first, with its undo record in the prefix's folder.
//
//   transfer_process.exe peak <file> <type>   prints the peak working set in bytes
//                                             above the working set before the load
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "instance_lock.h"
#include "layout_steps.h"
#include "process_memory.h"
#include "registry_store_win32.h"
#include "undo_records.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: transfer_process.exe peak <file> <type>\n");
        return 2;
    }
    try {
        tw::Win32RegistryStore store;
        const tw::InstanceLock lock(tw::InstanceLock::UserLockName(),
                                    tw::InstanceLock::kWaitMilliseconds);
        tw::UndoRecords records(tw::platform::SystemFiles(), tw::UserRecordPlace());
        tw::LayoutSteps steps(lock, store, tw::platform::SystemFiles(), records);
        const std::string operation = argv[1];
        const auto type = static_cast<tw::ReportType>(std::atoi(argv[3]));
        if (operation == "peak") {
            const tw::test::ProcessMemory before = tw::test::CurrentProcessMemory();
            steps.Load(argv[2], type, tw::RecordPolicy::Required);
            const tw::test::ProcessMemory after = tw::test::CurrentProcessMemory();
            std::printf("%zu\n", after.peakWorkingSet - before.workingSet);
        } else {
            return 2;
        }
        return 0;
    } catch (const std::exception& e) {  // our Exception among them
        std::fprintf(stderr, "transfer_process: %s\n", e.what());
        return 1;
    }
}
