// Names in folders on Windows: kernel32's ANSI functions.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <type_traits>

#include "folders.h"
#include "win32_file_codes.h"

namespace tw::platform {
namespace {

// Lists, creates, tests, marks and deletes files and folders through kernel32's ANSI calls.
// Failures travel in the thread's last-error value, which is why it is fetched straight after the
// failing call, before another one can overwrite it. Both listings run one search from first match
// to last, append to the caller's vector without clearing it, and close the search through this
// deleter.
struct FindCloser {
    void operator()(HANDLE search) const noexcept { FindClose(search); }
};
using OwnedSearch = std::unique_ptr<std::remove_pointer_t<HANDLE>, FindCloser>;

}  // namespace

std::string JoinPath(const std::string& folder, std::string_view leaf) {
    const bool separated = folder.empty() || folder.back() == '\\' || folder.back() == '/';
    return folder + (separated ? "" : "\\") + std::string(leaf);
}

IoCode ListFiles(const std::string& folder, std::vector<std::string>& names) {
    WIN32_FIND_DATAA found{};
    const HANDLE first = FindFirstFileA(JoinPath(folder, "*").c_str(), &found);
    // FindFirstFileA signals failure with INVALID_HANDLE_VALUE, which is not null, so the handle
    // may pass to its owner only after this test; otherwise FindClose would be called on it.
    if (first == INVALID_HANDLE_VALUE) {
        const IoCode code = LastCode();
        return code == ERROR_FILE_NOT_FOUND ? 0 : code;  // nothing in it at all
    }
    const OwnedSearch search(first);
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            names.emplace_back(found.cFileName);
        }
    } while (FindNextFileA(first, &found));
    // The loop ends both at the last entry and on an error; only the last-error value tells them
    // apart. Names gathered before an error stay in the vector.
    const IoCode code = LastCode();
    return code == ERROR_NO_MORE_FILES ? 0 : code;
}

IoCode FindFiles(const std::string& folder, const std::string& head, const std::string& tail,
                 std::vector<FoundFile>& found) {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const auto ticks = [](const FILETIME& time) {  // 100-nanosecond steps
        // The two 32-bit halves are joined into one number so that times can be subtracted.
        return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                         time.dwLowDateTime);
    };
    WIN32_FIND_DATAA entry{};
    // Folder and head are joined without a separator, so "C:" stays relative to that drive's
    // working folder; JoinPath would turn it into the root.
    const HANDLE first = FindFirstFileA((folder + head + "*" + tail).c_str(), &entry);
    if (first == INVALID_HANDLE_VALUE) {
        const IoCode code = LastCode();
        return code == ERROR_FILE_NOT_FOUND ? 0 : code;  // nothing of that pattern
    }
    const OwnedSearch search(first);
    do {
        // Skipping reparse points keeps symbolic links out.
        if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
            0) {
            // Ten million steps of 100 ns make a second: a difference of 50,000,000 gives an age
            // of 5. A write time ahead of the clock gives a negative age.
            found.push_back({entry.cFileName,
                             (entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0,
                             (ticks(now) - ticks(entry.ftLastWriteTime)) / 10'000'000});
        }
    } while (FindNextFileA(first, &entry));
    const IoCode code = LastCode();
    return code == ERROR_NO_MORE_FILES ? 0 : code;
}

IoCode CreateFolder(const std::string& name) noexcept {
    return CreateDirectoryA(name.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS
               ? 0
               : LastCode();
}

IoCode NameExists(const std::string& name, bool& exists) noexcept {
    // Any failure leaves `exists` false, so the returned code must be looked at first: 0 means the
    // name is really absent, another code that the system couldn't tell.
    exists = GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (exists) {
        return 0;
    }
    const IoCode code = LastCode();
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? 0 : code;
}

IoCode MarkReadOnly(const std::string& name) noexcept {
    const DWORD attributes = GetFileAttributesA(name.c_str());
    // The failure value has all bits set, so it is ruled out before the read-only bit is added;
    // the file's other attributes are passed back with it.
    return attributes != INVALID_FILE_ATTRIBUTES &&
                   SetFileAttributesA(name.c_str(), attributes | FILE_ATTRIBUTE_READONLY)
               ? 0
               : LastCode();
}

void RemoveFileQuietly(const std::string& name) noexcept {
    // DeleteFileA refuses a file with the read-only attribute, so one marked by MarkReadOnly
    // stays, without notice to the caller.
    DeleteFileA(name.c_str());
}

}  // namespace tw::platform
