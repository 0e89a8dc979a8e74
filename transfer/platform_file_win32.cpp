// The file layer on Windows: kernel32's ANSI file functions. Codes are GetLastError()
// values, passed on unchanged (2, 3, 4, 5, 32, 112, 123, 206 ...), so the user sees the
// system's own number in "E/A-Fehler %d".
#include <windows.h>

#include <algorithm>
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

// The folder part of a name with its last '\', '/' or ':' included; "." for a bare name.
// A drive alone ("C:" from "C:x") becomes "C:.", the working folder of that drive:
// GetTempFileNameA would make "C:" into the drive's root.
std::string FolderOf(const std::string& name) {
    const auto end = name.find_last_of("\\/:");
    if (end == std::string::npos) {
        return ".";
    }
    std::string folder = name.substr(0, end + 1);
    if (folder.back() == ':') {
        folder += '.';
    }
    return folder;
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
    kind = TargetKind::RegularFile;
    return 0;
}

IoCode CreateTempFileBeside(const std::string& target, std::string& tempName) {
    char created[MAX_PATH];
    if (GetTempFileNameA(FolderOf(target).c_str(), "twr", 0, created) == 0) {
        const IoCode code = LastCode();
        // A missing folder comes back as "directory name invalid"; the opens call it
        // "path not found", and so does this.
        return code == ERROR_DIRECTORY ? ERROR_PATH_NOT_FOUND : code;
    }
    tempName = created;
    return 0;
}

IoCode ReplaceTarget(const std::string& from, const std::string& to) {
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : LastCode();
}

void RemoveFileQuietly(const std::string& name) noexcept {
    DeleteFileA(name.c_str());
}

}  // namespace tw::platform
