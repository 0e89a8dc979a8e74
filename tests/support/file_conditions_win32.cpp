#include <windows.h>

#include <string>

#include "file_conditions.h"

namespace tw::test {
namespace {

HANDLE ToHandle(std::intptr_t native) {
    return reinterpret_cast<HANDLE>(native);
}
std::intptr_t ToNative(HANDLE handle) {
    return reinterpret_cast<std::intptr_t>(handle);
}

}  // namespace

namespace {

// Under Wine, the file's name on the Linux side; empty elsewhere (the function is Wine's).
std::string UnixNameOf(const std::string& name) {
    using UnixName = char*(CDECL*)(const WCHAR*);
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    std::wstring wide(name.size() + 1, L'\0');
    MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
    char* found = unixName != nullptr ? unixName(wide.c_str()) : nullptr;
    if (found == nullptr) {
        return {};
    }
    std::string result = found;
    HeapFree(GetProcessHeap(), 0, found);
    return result;
}

// Runs Linux's chattr with `flag` on the file (Wine starts a Linux program as it starts
// a Windows one) and waits for it. Its exit code does not come back through Wine:
// callers look at the file instead.
void RunChattr(const char* flag, const std::string& unixName) {
    std::string commandLine = std::string("chattr ") + flag + " \"" + unixName + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA("Z:\\usr\\bin\\chattr", commandLine.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &process)) {
        return;
    }
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

bool CanWrite(const std::string& name) {
    const HANDLE writer = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (writer == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(writer);
    return true;
}

bool CanCreateIn(const std::string& folder) {
    const std::string probe = folder + "\\new-file-probe.tmp";
    const HANDLE created = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(created);
    DeleteFileA(probe.c_str());
    return true;
}

// A Linux program started through Wine may still be at work when its handle says it
// has ended: look until `holds` is true (two seconds at most).
template <typename Condition>
bool Eventually(Condition holds) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (holds()) {
            return true;
        }
        Sleep(20);
    }
    return false;
}

bool BecomesWritable(const std::string& name, bool writable) {
    return Eventually([&] { return CanWrite(name) == writable; });
}

}  // namespace

// The read-only attribute, as on Windows. Wine lets root write such a file, so there the
// file is made immutable on the Linux side as well (chattr +i binds root too).
WriteProtectedFile::WriteProtectedFile(std::string name) : name_(std::move(name)) {
    if (!SetFileAttributesA(name_.c_str(), FILE_ATTRIBUTE_READONLY)) {
        whyNot_ = "SetFileAttributesA refuses the read-only attribute on " + name_;
        return;
    }
    if (!CanWrite(name_)) {
        return;
    }
    unixName_ = UnixNameOf(name_);
    if (unixName_.empty()) {
        whyNot_ = "the system lets this user write a read-only file";
        return;
    }
    RunChattr("+i", unixName_);
    if (!BecomesWritable(name_, false)) {
        whyNot_ = "root may write a read-only file under Wine, and chattr +i does not work on " +
                  unixName_ + " (file system or rights)";
    }
}

WriteProtectedFile::~WriteProtectedFile() {
    if (!unixName_.empty()) {
        RunChattr("-i", unixName_);  // also where +i seemed not to work: never leave it set
        BecomesWritable(name_, true);
    }
    SetFileAttributesA(name_.c_str(), FILE_ATTRIBUTE_NORMAL);
}

FolderWithoutNewFiles::FolderWithoutNewFiles(std::string folder) : folder_(std::move(folder)) {
    unixName_ = UnixNameOf(folder_);
    if (unixName_.empty()) {
        whyNot_ = "only under Wine can a folder be made to refuse new files here (chattr +i)";
        return;
    }
    RunChattr("+i", unixName_);
    if (!Eventually([this] { return !CanCreateIn(folder_); })) {
        whyNot_ = "chattr +i does not work on " + unixName_ + " (file system or rights)";
    }
}

FolderWithoutNewFiles::~FolderWithoutNewFiles() {
    if (!unixName_.empty()) {
        RunChattr("-i", unixName_);  // also where +i seemed not to work: never leave it set
        Eventually([this] { return CanCreateIn(folder_); });
    }
}

FileHeldByAnotherProgram::FileHeldByAnotherProgram(const std::string& name, Access access) {
    const DWORD rights = access == Access::Reading ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    const HANDLE held = CreateFileA(name.c_str(), rights, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) {
        whyNot_ = "cannot hold " + name + " open, error " + std::to_string(GetLastError());
        return;
    }
    handle_ = ToNative(held);
}

FileHeldByAnotherProgram::~FileHeldByAnotherProgram() {
    if (handle_ != -1) {
        CloseHandle(ToHandle(handle_));
    }
}

RedirectedTempFolder::RedirectedTempFolder(const std::string& folder) {
    for (const char* name : {"TMP", "TEMP"}) {
        char value[32768];
        const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
        saved_.emplace_back(name, length == 0 || length >= sizeof value
                                      ? std::nullopt
                                      : std::optional<std::string>(std::string(value, length)));
        SetEnvironmentVariableA(name, folder.c_str());
    }
}

RedirectedTempFolder::~RedirectedTempFolder() {
    for (const auto& [name, value] : saved_) {
        SetEnvironmentVariableA(name.c_str(), value ? value->c_str() : nullptr);
    }
}

bool MarkHidden(const std::string& name) {
    return SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_HIDDEN) != 0;
}

void ReplacedStandardStreams::Save() {
    savedInput_ = ToNative(GetStdHandle(STD_INPUT_HANDLE));
    savedOutput_ = ToNative(GetStdHandle(STD_OUTPUT_HANDLE));
}

ReplacedStandardStreams::ReplacedStandardStreams() {
    Save();
    SetStdHandle(STD_INPUT_HANDLE, nullptr);
    SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
}

ReplacedStandardStreams::ReplacedStandardStreams(const std::string& inputName,
                                                 const std::string& outputName) {
    Save();
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    input_ = ToNative(CreateFileA(inputName.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    output_ = ToNative(CreateFileA(outputName.c_str(), GENERIC_WRITE, share, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    SetStdHandle(STD_INPUT_HANDLE, ToHandle(input_));
    SetStdHandle(STD_OUTPUT_HANDLE, ToHandle(output_));
}

ReplacedStandardStreams::~ReplacedStandardStreams() {
    SetStdHandle(STD_INPUT_HANDLE, ToHandle(savedInput_));
    SetStdHandle(STD_OUTPUT_HANDLE, ToHandle(savedOutput_));
    for (const std::intptr_t handle : {input_, output_}) {
        if (handle != -1) {  // -1 is INVALID_HANDLE_VALUE: nothing was opened
            CloseHandle(ToHandle(handle));
        }
    }
}

}  // namespace tw::test
