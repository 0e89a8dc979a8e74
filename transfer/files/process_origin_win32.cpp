// Who wrote a record, on Windows: the computer's DNS name (NetBIOS names repeat across
// domains), the process's session, its id and creation time.
#include <windows.h>

#include <memory>
#include <type_traits>

#include "process_origin.h"

namespace tw::platform {
namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

// The name's UTF-16 bytes: the record writes it in hex, so no code page changes it.
std::string ComputerName() {
    wchar_t name[256] = {};
    DWORD size = ARRAYSIZE(name);
    if (!GetComputerNameExW(ComputerNameDnsFullyQualified, name, &size)) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(name), size * sizeof(wchar_t));
}

// The creation time in 100-ns steps; 0 where it cannot be had.
std::uint64_t CreationTime(HANDLE process) {
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) {
        return 0;
    }
    return (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

}  // namespace

ProcessOrigin ThisProcessOrigin() {
    ProcessOrigin origin;
    origin.computer = ComputerName();
    origin.process = GetCurrentProcessId();
    DWORD session = 0;
    if (ProcessIdToSessionId(origin.process, &session)) {
        origin.session = session;
    }
    origin.started = CreationTime(GetCurrentProcess());
    return origin;
}

bool StillRunning(const ProcessOrigin& origin) {
    const OwnedHandle process(
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(origin.process)));
    if (!process) {
        // No such process (ERROR_INVALID_PARAMETER), or one this user may not even query,
        // which is not one of this user's: the writer is gone. Anything else is not known.
        const DWORD error = GetLastError();
        return error != ERROR_INVALID_PARAMETER && error != ERROR_ACCESS_DENIED;
    }
    DWORD exitCode = 0;
    if (GetExitCodeProcess(process.get(), &exitCode) && exitCode != STILL_ACTIVE) {
        return false;  // ended; only a handle held somewhere keeps it
    }
    const std::uint64_t started = CreationTime(process.get());
    return started == 0 || started == origin.started;
}

}  // namespace tw::platform
