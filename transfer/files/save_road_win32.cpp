// The save's road to its file on Windows: kernel32's ANSI functions.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "folders.h"
#include "leftovers.h"
#include "save_road.h"
#include "temp_names.h"
#include "temp_owner.h"
#include "win32_file_codes.h"

namespace tw::platform {
namespace {

// A name split into its folder, with its last '\', '/' or ':' ("" for a bare name, "C:"
// for one relative to drive C's working folder), and its leaf.
std::pair<std::string, std::string> FolderAndLeaf(const std::string& name) {
    const auto end = name.find_last_of("\\/:");
    if (end == std::string::npos) {
        return {std::string(), name};
    }
    return {name.substr(0, end + 1), name.substr(end + 1)};
}

// Creates a new, empty temporary file of `head` in `folder` (temp_names.h), made by this
// process, held open for reading and writing: others may read it and rename it
// (MoveFileExA opens it for deleting, sharing all), but neither write nor remove it.
// Never one that exists.
IoCode CreateUniqueFile(const std::string& folder, const std::string& head, std::string& name,
                        FileHandle& file) {
    const TempOwner owner = ThisProcessAsOwner();
    const auto seed = static_cast<std::uint32_t>(GetTickCount64());
    IoCode code = ERROR_FILE_EXISTS;
    for (std::uint32_t attempt = 0; attempt < 100 && code == ERROR_FILE_EXISTS; ++attempt) {
        std::string candidate = folder + TempLeaf(head, owner, seed + attempt * 0x9E3779B1u);
        const HANDLE created = CreateFileA(candidate.c_str(), GENERIC_READ | GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created != INVALID_HANDLE_VALUE) {
            file = FileHandle::Owning(ToNative(created));
            name = std::move(candidate);  // cannot fail: the file is never left unnamed
            return 0;
        }
        code = LastCode();
    }
    return code;
}

// The full name; the name as it is where the system cannot make one.
std::string FullName(const std::string& name) {
    const DWORD needed = GetFullPathNameA(name.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        return name;
    }
    std::string full(needed, '\0');
    const DWORD length = GetFullPathNameA(name.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) {
        return name;
    }
    full.resize(length);
    return full;
}

std::string SystemTempFolder() {
    char folder[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof folder, folder);
    return length == 0 || length > MAX_PATH ? std::string() : std::string(folder, length);
}

// Removes the abandoned temporary files of `head` in `folder` (leftovers.h) that nobody
// holds open: opened for deleting and sharing nothing, a held one refuses, and so does a
// read-only one.
void RemoveLeftovers(const std::string& folder, const std::string& head) {
    for (const std::string& name : AbandonedTempFiles(folder, head)) {
        const HANDLE leftover = CreateFileA(name.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                            FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (leftover != INVALID_HANDLE_VALUE) {
            CloseHandle(leftover);
        }
    }
}

// Whether two full names are the same, as Windows compares names (without regard to
// the case of ASCII letters; other letters must match exactly).
bool SameName(const std::string& one, const std::string& other) {
    return one.size() == other.size() &&
           std::equal(one.begin(), one.end(), other.begin(), [](char a, char b) {
               const auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(a) == lower(b);
           });
}

bool RunsUnderWine() {
    static const bool wine =
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

bool IsRefusedForNow(IoCode code) {
    return code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION;
}

// One attempt at putting `from` in place of an existing `to` on the given road.
IoCode ReplaceOnce(FileHandle& held, const std::string& from, const std::string& to,
                   ReplaceRoad road) {
    if (road == ReplaceRoad::OneRename) {
        return MoveReplacing(from, to);
    }
    // The target must let itself be replaced: not held open by a program that does not
    // share deleting it. Asked first, so that ReplaceFileA is called only where it can
    // succeed.
    const HANDLE replaceable =
        CreateFileA(to.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (replaceable == INVALID_HANDLE_VALUE) {
        return LastCode();
    }
    CloseHandle(replaceable);
    held.Close();  // ReplaceFileA opens the new file for itself, sharing nothing
    // Where it cannot take over the old file's attributes, the new bytes still count.
    // Wine takes only full names here.
    return ReplaceFileA(FullName(to).c_str(), FullName(from).c_str(), nullptr,
                        REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
               ? 0
               : LastCode();
}

// Whether the entry `name` is itself a symbolic link (its reparse tag), not the file
// it leads to: FindFirstFileA does not follow the last link, so a link that leads
// nowhere is seen too. Wine shows no tag on a Linux symbolic link.
bool IsSymbolicLink(const std::string& name) {
    if (FolderAndLeaf(name).second.find_first_of("*?") != std::string::npos) {
        return false;  // a pattern, not a name: no file has such a name
    }
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA(name.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return false;
    }
    FindClose(search);
    return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           found.dwReserved0 == IO_REPARSE_TAG_SYMLINK;
}

// The name of the file that `name` reaches once every link on the way is followed, as
// the ANSI functions take it ("\\?\C:\..." as "C:\...", "\\?\UNC\server\..." as
// "\\server\...").
IoCode FinalNameOf(const std::string& name, std::string& finalName) {
    // No access is asked for: the handle only names the file.
    const HANDLE handle =
        CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return LastCode();
    }
    const FileHandle named = FileHandle::Owning(ToNative(handle));
    constexpr DWORD kFlags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    // A call with too little room answers the room it needs; Vista counts the NUL in the
    // length of a name it wrote, later systems do not.
    std::string resolved(MAX_PATH, '\0');
    for (int attempt = 0;; ++attempt) {
        const DWORD length = GetFinalPathNameByHandleA(handle, resolved.data(),
                                                       static_cast<DWORD>(resolved.size()), kFlags);
        if (length == 0) {
            return LastCode();
        }
        if (length < resolved.size()) {
            break;
        }
        if (attempt == 2) {
            return ERROR_FILENAME_EXCED_RANGE;  // the name keeps growing
        }
        resolved.assign(length + 1, '\0');
    }
    resolved.resize(std::strlen(resolved.c_str()));
    constexpr std::string_view kLongPrefix = "\\\\?\\";
    constexpr std::string_view kUncPrefix = "\\\\?\\UNC\\";
    if (resolved.rfind(kUncPrefix, 0) == 0) {
        resolved.replace(0, kUncPrefix.size(), "\\\\");
    } else if (resolved.rfind(kLongPrefix, 0) == 0) {
        resolved.erase(0, kLongPrefix.size());
    }
    finalName = std::move(resolved);
    return 0;
}

}  // namespace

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

IoCode ResolveFinalName(const std::string& name, SaveName& chosen) {
    TargetFacts facts;
    facts.underWine = RunsUnderWine();
    facts.symbolicLink = IsSymbolicLink(name);
    facts.longestName = MAX_PATH - 1;
    if (facts.underWine || facts.symbolicLink) {
        std::string finalName;
        if (FinalNameOf(name, finalName) == 0) {
            facts.finalIsGiven = SameName(finalName, FullName(name));
            facts.finalName = std::move(finalName);
        }
    }
    chosen = ChooseSaveName(name, facts);
    return 0;
}

void RemoveStaleTempFiles(const std::string& target) noexcept {
    try {
        const auto [folder, leaf] = FolderAndLeaf(target);
        RemoveLeftovers(folder, leaf);
        RemoveLeftovers(SystemTempFolder(), ElsewhereHead(FullName(target)));
    } catch (...) {
        // No memory for the names: the leftovers stay for the next save.
    }
}

IoCode CreateTempFileBeside(const std::string& target, std::string& tempName, FileHandle& file) {
    const auto [folder, leaf] = FolderAndLeaf(target);
    return CreateUniqueFile(folder, leaf, tempName, file);
}

IoCode CreateTempFileElsewhere(const std::string& target, std::string& tempName, FileHandle& file) {
    const std::string folder = SystemTempFolder();
    if (folder.empty()) {
        return ERROR_PATH_NOT_FOUND;
    }
    return CreateUniqueFile(folder, ElsewhereHead(FullName(target)), tempName, file);
}

IoCode ReplaceTarget(FileHandle& held, const std::string& from, const std::string& to,
                     ReplaceRoad road) {
    const DWORD attributes = GetFileAttributesA(to.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return MoveReplacing(from, to);  // nothing to keep of a target that is not there
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return ERROR_ACCESS_DENIED;
    }
    if (road == ReplaceRoad::ForThisSystem) {
        road = RunsUnderWine() ? ReplaceRoad::OneRename : ReplaceRoad::KeepIdentity;
    }
    // A program that has the target open for a moment (a reader, a backup tool) makes
    // the system refuse; it is asked again until it lets go, for a second at most.
    const ULONGLONG started = GetTickCount64();
    for (DWORD pause = 0;; pause = std::min<DWORD>(pause + 1, 10)) {
        const IoCode code = ReplaceOnce(held, from, to, road);
        if (!IsRefusedForNow(code) || GetTickCount64() - started > 1000) {
            return code;
        }
        Sleep(pause);
    }
}

IoCode MoveReplacing(const std::string& from, const std::string& to) {
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : LastCode();
}

}  // namespace tw::platform
