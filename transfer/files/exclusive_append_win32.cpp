// Adding to a shared file on Windows: FILE_APPEND_DATA puts every write at the file's
// end, and FILE_SHARE_READ alone keeps every other writer out until the handle is closed.
#include <windows.h>

#include "exclusive_append.h"
#include "win32_file_codes.h"

namespace tw::platform {
namespace {

// A short wait that differs from writer to writer, so that writers who met once do not
// meet again at every try.
DWORD RetryPause(unsigned attempt) noexcept {
    return 10 + (GetCurrentProcessId() * 7 + attempt * 13) % 40;
}

}  // namespace

IoCode AppendExclusively(const std::string& name, std::string_view bytes,
                         std::chrono::milliseconds patience) noexcept {
    const ULONGLONG start = GetTickCount64();
    HANDLE file = INVALID_HANDLE_VALUE;
    for (unsigned attempt = 0;; ++attempt) {
        file = CreateFileA(name.c_str(), FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            break;
        }
        const IoCode code = LastCode();
        if (code != ERROR_SHARING_VIOLATION ||
            GetTickCount64() - start >= static_cast<ULONGLONG>(patience.count())) {
            return code;
        }
        Sleep(RetryPause(attempt));
    }
    DWORD written = 0;
    IoCode code = 0;
    if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
        code = LastCode();
    } else if (written != bytes.size()) {
        code = ERROR_DISK_FULL;
    }
    if (!CloseHandle(file) && code == 0) {
        code = LastCode();
    }
    return code;
}

}  // namespace tw::platform
