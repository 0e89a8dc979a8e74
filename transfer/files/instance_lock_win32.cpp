// The lock on Windows: a file in the user's own local application-data folder, held open
// without sharing. Only the user (and the system and administrators) may make or open a
// file there, so no other user of the machine can take, hold or deny the lock; a named
// kernel object, whose name anyone may guess, could be made first by another user. The
// folder is the same for every session of the user on one computer, so the sessions of
// one user on a terminal server are kept apart too. The system closes the file with a
// process that is killed, which lets the lock go.
#include <windows.h>

#include <chrono>
#include <memory>
#include <thread>
#include <type_traits>

#include "backup_folder.h"
#include "instance_lock.h"

namespace tw {
namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

[[noreturn]] void RaiseCannotMake(DWORD error) {
    throw ELockError(
        "Die Sperre gegen ein zweites TW-ReportDef-Saver lässt sich nicht anlegen "
        "(Fehler " +
        std::to_string(error) + ")");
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
        throw ELockError(
            "Die Sperre gegen ein zweites TW-ReportDef-Saver lässt sich nicht anlegen: "
            "LOCALAPPDATA fehlt, und Windows nennt keinen lokalen Ordner für Anwendungsdaten");
    }
    return ToUtf8(*folder + u"\\TW-ReportDef-Saver\\Sperre");
}

InstanceLock::InstanceLock(const std::string& name, unsigned waitMilliseconds) {
    const std::wstring path = FromUtf8(name);
    // The program's folder, where missing (the folder above must exist).
    if (const std::size_t slash = path.rfind(L'\\'); slash != std::wstring::npos) {
        const std::wstring folder = path.substr(0, slash);
        if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            RaiseCannotMake(GetLastError());
        }
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    for (;;) {
        // No sharing: while this is open, every other open of the file fails.
        OwnedHandle file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.get() != INVALID_HANDLE_VALUE) {
            native_ = reinterpret_cast<std::intptr_t>(file.release());
            return;
        }
        file.release();  // INVALID_HANDLE_VALUE: nothing to close
        const DWORD error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) {
            RaiseCannotMake(error);
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            throw ELockBusy(LockBusyMessage(waitMilliseconds));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

InstanceLock::~InstanceLock() {
    CloseHandle(reinterpret_cast<HANDLE>(native_));  // lets the lock go
}

}  // namespace tw
