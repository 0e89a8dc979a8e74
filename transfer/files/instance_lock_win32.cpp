// The lock on Windows: a file in the user's own local application-data folder, held open
// without sharing. Only the user (and the system and administrators) may make or open a
// file there, so no other user of the machine can take, hold or deny the lock; a named
// kernel object, whose name anyone may guess, could be made first by another user. The
// folder is the same for every session of the user on one computer, so the sessions of
// one user on a terminal server are kept apart too. The system closes the file with a
// process that is killed, which lets the lock go, and removes it then (delete on close):
// nothing of it stays behind.
#include <windows.h>

#include <string>

#include "backup_folder.h"
#include "files_messages.h"
#include "instance_lock.h"

namespace tw {
namespace {

[[noreturn]] void RaiseCannotMake(DWORD error) {
    throw ELockError(MessageWith(messages::kLockCannotBeMade, {std::to_string(error)}));
}

std::wstring FromUtf8(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                           static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) {
        RaiseCannotMake(GetLastError());
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                        wide.data(), length);
    return wide;
}

std::string ToUtf8(const std::u16string& text) {
    const std::wstring wide(text.begin(), text.end());
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length,
                        nullptr, nullptr);
    return utf8;
}

}  // namespace

// In UTF-8, so that any folder name reaches the wide functions unchanged.
std::string InstanceLock::UserLockName() {
    std::optional<std::u16string> folder = platform::EnvironmentVariable("LOCALAPPDATA");
    if (!folder) {
        folder = platform::ShellLocalAppDataFolder();
    }
    if (!folder) {
        throw ELockError(std::string(messages::kLockWithoutLocalFolder));
    }
    return ToUtf8(*folder + u"\\TW-ReportDef-Saver.sperre");
}

InstanceLock::InstanceLock(const std::string& name, unsigned waitMilliseconds) {
    const std::wstring path = FromUtf8(name);
    const ULONGLONG started = GetTickCount64();
    for (;;) {
        // No sharing: while this is open, every other open of the file fails.
        const HANDLE file =
            CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            native_ = reinterpret_cast<std::intptr_t>(file);
            return;
        }
        // Held; or, for a moment, being removed as its holder closes it (access denied
        // then, as for a file that may not be opened at all: that is told after the wait).
        const DWORD error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION &&
            error != ERROR_ACCESS_DENIED) {
            RaiseCannotMake(error);
        }
        if (GetTickCount64() - started >= waitMilliseconds) {
            if (error == ERROR_ACCESS_DENIED) {
                RaiseCannotMake(error);
            }
            throw ELockBusy(LockBusyMessage(waitMilliseconds));
        }
        Sleep(10);
    }
}

InstanceLock::~InstanceLock() {
    CloseHandle(reinterpret_cast<HANDLE>(native_));  // lets the lock go, and removes it
}

}  // namespace tw
