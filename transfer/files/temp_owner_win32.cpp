// This process as the maker of temporary files, on Windows: the computer's NetBIOS name
// and the process id, as kernel32 gives them.
#include <windows.h>

#include <string>

#include "temp_owner.h"

namespace tw::platform {

TempOwner ThisProcessAsOwner() noexcept {
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = sizeof name;
    if (!GetComputerNameA(name, &length)) {
        length = 0;  // no name: the mark of an empty one
    }
    try {
        return {NameMark(std::string(name, length)), GetCurrentProcessId()};
    } catch (...) {
        return {NameMark({}), GetCurrentProcessId()};  // a short name fits without memory
    }
}

bool ProcessRuns(std::uint32_t process) noexcept {
    if (process == GetCurrentProcessId()) {
        return true;
    }
    const HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    if (handle == nullptr) {
        // No process has that id; any other refusal means that one exists.
        return GetLastError() != ERROR_INVALID_PARAMETER;
    }
    // A process that has ended stays while somebody holds a handle to it.
    DWORD exitCode = 0;
    const bool running = !GetExitCodeProcess(handle, &exitCode) || exitCode == STILL_ACTIVE;
    CloseHandle(handle);
    return running;
}

}  // namespace tw::platform
