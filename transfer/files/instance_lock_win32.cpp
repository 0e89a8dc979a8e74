// The lock on Windows: a named mutex per user, in the global namespace, so that the
// sessions of one user on a terminal server share it.
#include <windows.h>
// After <windows.h>, which it needs.
#include <sddl.h>

#include <memory>
#include <type_traits>
#include <vector>

#include "files_messages.h"
#include "instance_lock.h"

namespace tw {
namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

[[noreturn]] void RaiseCannotMake(DWORD error) {
    throw ELockError(MessageWith(messages::kLockCannotBeMade, {std::to_string(error)}));
}

}  // namespace

std::string InstanceLock::UserLockName() {
    HANDLE opened = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &opened)) {
        RaiseCannotMake(GetLastError());
    }
    const OwnedHandle token(opened);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    // Aligned for TOKEN_USER, which the call writes at its start.
    std::vector<std::uint64_t> buffer(size / sizeof(std::uint64_t) + 1);
    if (size == 0 || !GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) {
        RaiseCannotMake(GetLastError());
    }
    char* sid = nullptr;
    if (!ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
        RaiseCannotMake(GetLastError());
    }
    const std::unique_ptr<char, decltype(&LocalFree)> owned(sid, &LocalFree);
    return std::string("Global\\TW-ReportDef-Saver-") + sid;
}

InstanceLock::InstanceLock(const std::string& name, unsigned waitMilliseconds) {
    OwnedHandle mutex(CreateMutexA(nullptr, FALSE, name.c_str()));
    if (!mutex) {
        RaiseCannotMake(GetLastError());
    }
    switch (WaitForSingleObject(mutex.get(), waitMilliseconds)) {
        case WAIT_OBJECT_0:
        case WAIT_ABANDONED:  // its holder was killed: ours now
            native_ = reinterpret_cast<std::intptr_t>(mutex.release());
            return;
        case WAIT_TIMEOUT:
            throw ELockError(LockBusyMessage(waitMilliseconds));
        default:
            RaiseCannotMake(GetLastError());
    }
}

InstanceLock::~InstanceLock() {
    const auto mutex = reinterpret_cast<HANDLE>(native_);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

}  // namespace tw
