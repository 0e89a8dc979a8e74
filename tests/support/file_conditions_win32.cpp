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

// A Linux program started through Wine may still be at work when its handle says it
// has ended: look at the file until it is as wanted.
bool BecomesWritable(const std::string& name, bool writable) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (CanWrite(name) == writable) {
            return true;
        }
        Sleep(20);
    }
    return false;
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
