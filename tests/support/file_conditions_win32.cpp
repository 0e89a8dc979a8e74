/*
 * Brings about the same conditions with Win32 calls and, under Wine, with Linux commands.
 * UnixNameOf tells the two systems apart: it gives an empty name outside Wine, and the callers
 * then report that the condition cannot be had. Otherwise the Linux name goes to RunLinuxShell,
 * which starts /bin/sh and learns the result from a marker file. The constructors keep old values,
 * handles or the Linux name in members, and the destructors work from these.
 */
#include <windows.h>

#include <string>
#include <vector>

#include "file_conditions.h"
#include "process_start_win32.h"

namespace tw::test {
namespace {

// The header keeps handles as intptr_t and so needs no windows.h. The bits are unchanged:
// INVALID_HANDLE_VALUE is -1 there and a null handle 0.
HANDLE ToHandle(std::intptr_t native) {
    return reinterpret_cast<HANDLE>(native);
}
std::intptr_t ToNative(HANDLE handle) {
    return reinterpret_cast<std::intptr_t>(handle);
}

// Under Wine, the file's name on the Linux side; empty elsewhere (the function is Wine's).
std::string UnixNameOf(const std::string& name) {
    using UnixName = char*(CDECL*)(const WCHAR*);
    // Windows exports no such function, so the pointer is null there. The step through void (*)()
    // keeps GCC from warning about a cast between unlike function types.
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    // One wide character per byte is enough, plus one for the terminator, which the length -1 has
    // converted too.
    std::wstring wide(name.size() + 1, L'\0');
    MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
    char* found = unixName != nullptr ? unixName(wide.c_str()) : nullptr;
    if (found == nullptr) {
        return {};
    }
    std::string result = found;
    // Wine allocates the name on the process heap and leaves it to the caller to free, hence the
    // copy first.
    HeapFree(GetProcessHeap(), 0, found);
    return result;
}

// Runs `script` in a Linux shell (Wine starts a Linux program as it starts a Windows
// one), with `arguments` as $0, $1 ..., and tells whether it exited with 0. Neither the
// end of a Linux program nor its exit code comes back through Wine's process handle, so
// the shell writes its exit code to a marker file, which is awaited (10 s at most).
bool RunLinuxShell(const std::string& script, const std::vector<std::string>& arguments) {
    char folder[MAX_PATH + 1];
    // The folder for temporary files must accept new files, or the marker never appears and the
    // call fails after the full wait. While a RedirectedTempFolder lives, its folder is the one
    // used here.
    const DWORD length = GetTempPathA(sizeof folder, folder);
    if (length == 0 || length > MAX_PATH) {
        return false;
    }
    const std::string marker = std::string(folder, length) + "shell-" +
                               std::to_string(GetCurrentProcessId()) + "-" +
                               std::to_string(GetTickCount64()) + ".done";
    const std::string markerUnixName = UnixNameOf(marker);
    if (markerUnixName.empty()) {
        return false;
    }
    // After sh -c the arguments count from $0, so the marker, passed last, has the number
    // arguments.size(). For chattr with a flag and a name the script becomes: chattr "$0" "$1";
    // echo $? > "$2". This holds for up to nine arguments, since the shell reads $10 as $1
    // followed by 0.
    const std::string wholeScript =
        script + "; echo $? > \"$" + std::to_string(arguments.size()) + "\"";
    std::string commandLine = "/bin/sh -c \"";
    // Quotes inside the script are escaped so that the whole script arrives as the single argument
    // after -c.
    for (const char c : wholeScript) {
        commandLine += c == '"' ? std::string("\\\"") : std::string(1, c);
    }
    commandLine += "\"";
    for (const std::string& argument : arguments) {
        commandLine += " \"" + argument + "\"";
    }
    commandLine += " \"" + markerUnixName + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!StartPastLostStarts([&] {
            // Z: is the drive under which Wine shows the Linux root by default.
            return CreateProcessA("Z:\\bin\\sh", commandLine.data(), nullptr, nullptr, FALSE, 0,
                                  nullptr, nullptr, &startup, &process);
        })) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::string exitCode;
    // 500 attempts 20 ms apart make up the 10 s.
    for (int attempt = 0; attempt < 500 && exitCode.empty(); ++attempt) {
        const HANDLE written = CreateFileA(marker.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (written != INVALID_HANDLE_VALUE) {
            char text[16] = {};
            DWORD got = 0;
            ReadFile(written, text, sizeof text - 1, &got, nullptr);
            CloseHandle(written);
            exitCode.assign(text, got);
        }
        // The shell creates the marker before echo writes to it, so it can be found empty. Only a
        // text ending in a newline is complete; anything else is dropped and read again.
        if (exitCode.empty() || exitCode.back() != '\n') {
            exitCode.clear();
            Sleep(20);
        }
    }
    DeleteFileA(marker.c_str());
    // A wait that ran out leaves the text empty and so counts as failure, as does a code such as
    // "1\n".
    return exitCode == "0\n";
}

// Linux's chattr with `flag` on a file or folder.
bool RunChattr(const char* flag, const std::string& unixName) {
    // The name travels as an argument, not as script text, so the shell does not expand anything
    // in it.
    return RunLinuxShell("chattr \"$0\" \"$1\"", {flag, unixName});
}

// Tries the real access instead of reading attributes, which do not bind every user. OPEN_EXISTING
// neither creates nor truncates, so the probe leaves the contents alone. A missing file also gives
// false.
bool CanWrite(const std::string& name) {
    const HANDLE writer = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (writer == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(writer);
    return true;
}

}  // namespace

// The read-only attribute, as on Windows. Wine lets root write such a file, so there the
// file is made immutable on the Linux side as well (chattr +i binds root too).
WriteProtectedFile::WriteProtectedFile(std::string name) : name_(std::move(name)) {
    if (!SetFileAttributesA(name_.c_str(), FILE_ATTRIBUTE_READONLY)) {
        whyNot_ = "SetFileAttributesA refuses the read-only attribute on " + name_;
        return;
    }
    // Here the attribute is enough. unixName_ stays empty, and the destructor runs no chattr.
    if (!CanWrite(name_)) {
        return;
    }
    unixName_ = UnixNameOf(name_);
    if (unixName_.empty()) {
        whyNot_ = "the system lets this user write a read-only file";
        return;
    }
    // unixName_ is already set, so the destructor clears the attribute even if this step fails.
    // Success of chattr alone is not taken as proof: the file must refuse a second probe.
    if (!RunChattr("+i", unixName_) || CanWrite(name_)) {
        whyNot_ = "root may write a read-only file under Wine, and chattr +i does not work on " +
                  unixName_ + " (file system or rights)";
    }
}

WriteProtectedFile::~WriteProtectedFile() {
    if (!unixName_.empty()) {
        RunChattr("-i", unixName_);  // also where +i seemed not to work: never leave it set
    }
    // This has to follow chattr -i, because an immutable file refuses changes to its mode as well.
    SetFileAttributesA(name_.c_str(), FILE_ATTRIBUTE_NORMAL);
}

FolderWithoutNewFiles::FolderWithoutNewFiles(std::string folder) : folder_(std::move(folder)) {
    unixName_ = UnixNameOf(folder_);
    // Windows itself offers no substitute: the read-only attribute on a folder does not keep new
    // files out of it.
    if (unixName_.empty()) {
        whyNot_ = "only under Wine can a folder be made to refuse new files here (chattr +i)";
        return;
    }
    if (!RunChattr("+i", unixName_)) {
        whyNot_ = "chattr +i does not work on " + unixName_ + " (file system or rights)";
    }
}

FolderWithoutNewFiles::~FolderWithoutNewFiles() {
    if (!unixName_.empty()) {
        RunChattr("-i", unixName_);  // also where +i seemed not to work: never leave it set
    }
}

FileHeldByAnotherProgram::FileHeldByAnotherProgram(const std::string& name, Access access) {
    const DWORD rights = access == Access::Reading ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    // Leaving out FILE_SHARE_DELETE is what makes deleting and renaming fail. With
    // ReadingAndWriting, others are also refused if they open the file without sharing it for
    // writing.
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
        // The length leaves out the terminator, and a value that does not fit gives the size
        // needed instead. A length of 0 stands for a missing or an empty variable; both are
        // restored by removing it.
        saved_.emplace_back(name, length == 0 || length >= sizeof value
                                      ? std::nullopt
                                      : std::optional<std::string>(std::string(value, length)));
        SetEnvironmentVariableA(name, folder.c_str());
    }
}

RedirectedTempFolder::~RedirectedTempFolder() {
    for (const auto& [name, value] : saved_) {
        // A null value deletes the variable.
        SetEnvironmentVariableA(name.c_str(), value ? value->c_str() : nullptr);
    }
}

std::string MakeSymbolicLink(const std::string& target, const std::string& link) {
    const std::string unixTarget = UnixNameOf(target);
    const std::string unixLink = UnixNameOf(link);
    if (unixTarget.empty() || unixLink.empty()) {
        return "only under Wine can a symbolic link be made here (ln -s)";
    }
    // ln stores the target's text in the link, so it has to be the Linux name.
    if (!RunLinuxShell("ln -s \"$0\" \"$1\"", {unixTarget, unixLink})) {
        return "ln -s " + unixTarget + " " + unixLink + " failed";
    }
    return {};
}

std::uint32_t IdOfAnEndedProcess() {
    char commandLine[] = "cmd.exe /c exit 0";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!StartPastLostStarts([&] {
            return CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                                  nullptr, nullptr, &startup, &process);
        })) {
        return 0;
    }
    CloseHandle(process.hThread);
    // If the process has not ended after 60 s, its id is still in use and 0 is returned.
    const bool ended = WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
    CloseHandle(process.hProcess);  // the last handle: the id is free from here on
    return ended ? process.dwProcessId : 0;
}

RunningProcess::RunningProcess() {
    char commandLine[] = "cmd.exe /c exit 0";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The suspended main thread is never resumed, so the command does not run and the process
    // stays until the destructor ends it.
    if (StartPastLostStarts([&] {
            return CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE,
                                  CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                                  &process);
        })) {
        CloseHandle(process.hThread);
        id_ = process.dwProcessId;
        handle_ = ToNative(process.hProcess);
    }
}

RunningProcess::~RunningProcess() {
    if (id_ != 0) {
        TerminateProcess(ToHandle(handle_), 1);
        // TerminateProcess only starts the ending; the wait makes sure the process is gone when
        // the destructor returns.
        WaitForSingleObject(ToHandle(handle_), 60000);
        CloseHandle(ToHandle(handle_));
    }
}

bool MarkHidden(const std::string& name) {
    // This replaces the whole set of attributes, so a read-only file becomes writable again.
    return SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_HIDDEN) != 0;
}

void ReplacedStandardStreams::Save() {
    // These are the handles themselves, not duplicates, so the destructor puts them back but must
    // not close them.
    savedInput_ = ToNative(GetStdHandle(STD_INPUT_HANDLE));
    savedOutput_ = ToNative(GetStdHandle(STD_OUTPUT_HANDLE));
}

ReplacedStandardStreams::ReplacedStandardStreams() {
    Save();
    // This changes what GetStdHandle answers from now on. The C runtime's stdin and stdout were
    // bound at startup and stay as they are.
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
    // The originals go back first, so that the standard handles never name a closed file.
    SetStdHandle(STD_INPUT_HANDLE, ToHandle(savedInput_));
    SetStdHandle(STD_OUTPUT_HANDLE, ToHandle(savedOutput_));
    for (const std::intptr_t handle : {input_, output_}) {
        if (handle != -1) {  // -1 is INVALID_HANDLE_VALUE: nothing was opened
            CloseHandle(ToHandle(handle));
        }
    }
}

}  // namespace tw::test
