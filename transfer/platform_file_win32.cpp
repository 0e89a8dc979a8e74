// The file layer on Windows: kernel32's ANSI file functions. Codes are GetLastError()
// values, passed on unchanged (2, 3, 4, 5, 32, 112, 123, 206 ...), so the user sees the
// system's own number in "E/A-Fehler %d".
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "platform_file.h"

namespace tw::platform {
namespace {

HANDLE ToHandle(FileHandle::Native native) noexcept {
    return reinterpret_cast<HANDLE>(native);
}
FileHandle::Native ToNative(HANDLE handle) noexcept {
    return reinterpret_cast<FileHandle::Native>(handle);
}

IoCode LastCode() noexcept {
    return static_cast<IoCode>(GetLastError());
}

// Both opens let others read the file and nobody write it while it is open.
IoCode Open(const std::string& name, DWORD access, DWORD disposition, FileHandle& file) noexcept {
    const HANDLE handle = CreateFileA(name.c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return LastCode();
    }
    file = FileHandle::Owning(ToNative(handle));
    return 0;
}

// A name split into its folder, with its last '\', '/' or ':' ("" for a bare name, "C:"
// for one relative to drive C's working folder), and its leaf.
std::pair<std::string, std::string> FolderAndLeaf(const std::string& name) {
    const auto end = name.find_last_of("\\/:");
    if (end == std::string::npos) {
        return {std::string(), name};
    }
    return {name.substr(0, end + 1), name.substr(end + 1)};
}

// Creates a new, empty file named after `leaf` in `folder`; never one that exists.
IoCode CreateUniqueFile(const std::string& folder, const std::string& leaf, std::string& name) {
    const auto seed = static_cast<std::uint32_t>(GetTickCount64()) ^ (GetCurrentProcessId() << 12);
    IoCode code = ERROR_FILE_EXISTS;
    for (std::uint32_t attempt = 0; attempt < 100 && code == ERROR_FILE_EXISTS; ++attempt) {
        const std::string candidate = TempFileName(folder, leaf, seed + attempt * 0x9E3779B1u);
        const HANDLE created = CreateFileA(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created != INVALID_HANDLE_VALUE) {
            CloseHandle(created);
            name = candidate;
            return 0;
        }
        code = LastCode();
    }
    return code;
}

std::string FullName(const std::string& name) {
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(name.c_str(), MAX_PATH, full, nullptr);
    return length == 0 || length >= MAX_PATH ? name : std::string(full, length);
}

// One call moves at most this much, so that a size always fits a DWORD.
constexpr std::size_t kMaxChunk = 1u << 30;

}  // namespace

IoCode FileHandle::Close() noexcept {
    const bool owned = owned_;
    const HANDLE handle = ToHandle(native_);
    const bool held = held_;
    Forget();
    if (!held || !owned) {
        return 0;
    }
    return CloseHandle(handle) ? 0 : LastCode();
}

IoCode OpenFileForReading(const std::string& name, FileHandle& file) noexcept {
    return Open(name, GENERIC_READ, OPEN_EXISTING, file);
}

IoCode OpenFileForWriting(const std::string& name, FileHandle& file) noexcept {
    return Open(name, GENERIC_WRITE, CREATE_ALWAYS, file);
}

FileHandle StandardInput() noexcept {
    return FileHandle::Borrowing(ToNative(GetStdHandle(STD_INPUT_HANDLE)));
}

FileHandle StandardOutput() noexcept {
    return FileHandle::Borrowing(ToNative(GetStdHandle(STD_OUTPUT_HANDLE)));
}

bool HasStandardOutput() noexcept {
    const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

bool IsConsole(const FileHandle& file) noexcept {
    DWORD mode = 0;
    return file.IsHeld() && GetConsoleMode(ToHandle(file.Get()), &mode) != 0;
}

IoCode Read(FileHandle& file, char* buffer, std::size_t capacity, std::size_t& got) noexcept {
    got = 0;
    DWORD count = 0;
    if (!ReadFile(ToHandle(file.Get()), buffer, static_cast<DWORD>(std::min(capacity, kMaxChunk)),
                  &count, nullptr)) {
        const IoCode code = LastCode();
        return code == ERROR_BROKEN_PIPE ? 0 : code;  // the writer of a pipe has gone: its end
    }
    got = count;
    return 0;
}

IoCode Write(FileHandle& file, const char* bytes, std::size_t count) noexcept {
    while (count > 0) {
        DWORD written = 0;
        if (!WriteFile(ToHandle(file.Get()), bytes, static_cast<DWORD>(std::min(count, kMaxChunk)),
                       &written, nullptr)) {
            return LastCode();
        }
        if (written == 0) {
            return ERROR_DISK_FULL;  // no progress at all: the device has no room
        }
        bytes += written;
        count -= written;
    }
    return 0;
}

IoCode ProbeWriteTarget(const std::string& name, TargetKind& kind) {
    // OPEN_EXISTING: the target is neither created nor emptied, yet the access and
    // sharing checks are those of the real open.
    const HANDLE handle = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const IoCode code = LastCode();
        if (code == ERROR_FILE_NOT_FOUND) {
            kind = TargetKind::Missing;
            return 0;
        }
        return code;
    }
    const FileHandle probe = FileHandle::Owning(ToNative(handle));
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        kind = TargetKind::Other;
        return 0;
    }
    // CREATE_ALWAYS, as OpenForWriting uses it, refuses an existing hidden or system file
    // with access denied; opening it as it is does not.
    const DWORD attributes = GetFileAttributesA(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0) {
        return ERROR_ACCESS_DENIED;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool linked =
        GetFileInformationByHandle(handle, &information) && information.nNumberOfLinks > 1;
    kind = linked ? TargetKind::LinkedFile : TargetKind::RegularFile;
    return 0;
}

IoCode CreateTempFileBeside(const std::string& target, std::string& tempName) {
    const auto [folder, leaf] = FolderAndLeaf(target);
    return CreateUniqueFile(folder, leaf, tempName);
}

IoCode CreateTempFileElsewhere(const std::string& target, std::string& tempName) {
    char folder[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof folder, folder);
    if (length == 0 || length > MAX_PATH) {
        return length == 0 ? LastCode() : ERROR_FILENAME_EXCED_RANGE;
    }
    return CreateUniqueFile(folder, FolderAndLeaf(target).second, tempName);
}

IoCode ReplaceTarget(const std::string& from, const std::string& to) {
    if (GetFileAttributesA(to.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return MoveFileExA(from.c_str(), to.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
                   ? 0
                   : LastCode();
    }
    // The target must let itself be replaced: not a folder, and not held open by a
    // program that does not share deleting it. Asked first, so that ReplaceFileA is
    // called only where it can succeed (Wine's leaves a file of its own behind when it
    // fails).
    const HANDLE replaceable =
        CreateFileA(to.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (replaceable == INVALID_HANDLE_VALUE) {
        return LastCode();
    }
    CloseHandle(replaceable);
    // ReplaceFileA gives the new file the old one's attributes, security and creation
    // time, as an editor's save keeps them; where it cannot take them over, the new
    // bytes still count. Wine takes only full names here.
    return ReplaceFileA(FullName(to).c_str(), FullName(from).c_str(), nullptr,
                        REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
               ? 0
               : LastCode();
}

void RemoveFileQuietly(const std::string& name) noexcept {
    DeleteFileA(name.c_str());
}

}  // namespace tw::platform
