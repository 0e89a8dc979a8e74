// TW-ReportDef-Saver.com, the console companion. The program itself is a window program:
// typed at a command prompt, cmd does not wait for it, its lines come after the next
// prompt and %ERRORLEVEL% is not its exit code. cmd prefers a .com to an .exe of the
// same name, so "TW-ReportDef-Saver /compare ..." starts this console program instead,
// which starts the .exe beside it with everything behind its own name unchanged, hands
// it the console's standard handles, waits and returns its exit code. Without arguments
// (a double-click) it starts the .exe and ends at once, so no console window stays.
//
// It links no C or C++ runtime and imports kernel32 alone: no exceptions, no heap, no
// library containers; failures return the exit code 1 with a line on standard error.
#include <windows.h>

#include <cstddef>

#include "program_name.h"

// The compiler may call these for a structure's zeroing or copying; without a runtime,
// they are ours. Their loops must not be turned back into calls to themselves, which
// -fno-tree-loop-distribute-patterns prevents (app/companion/CMakeLists.txt).
extern "C" void* memset(void* target, int value, std::size_t count) {
    auto* bytes = static_cast<unsigned char*>(target);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<unsigned char>(value);
    }
    return target;
}

extern "C" void* memcpy(void* target, const void* source, std::size_t count) {
    auto* to = static_cast<unsigned char*>(target);
    const auto* from = static_cast<const unsigned char*>(source);
    for (std::size_t i = 0; i < count; ++i) {
        to[i] = from[i];
    }
    return target;
}

namespace {

constexpr int kExitFailed = 1;  // as the program's own failures
// The longest command line Windows takes, its closing NUL included.
constexpr std::size_t kLineCapacity = 32768;

// A piece of wide text that ends at `length` (not necessarily at a NUL).
struct Text {
    const wchar_t* start;
    std::size_t length;
};

std::size_t LengthOf(const wchar_t* text) {
    std::size_t length = 0;
    while (text[length] != L'\0') {
        ++length;
    }
    return length;
}

// A wide text built in a fixed buffer; anything past its capacity is refused.
class WideBuffer {
  public:
    bool Append(Text text) {
        if (text.length >= kLineCapacity - length_) {
            return false;
        }
        for (std::size_t i = 0; i < text.length; ++i) {
            characters_[length_++] = text.start[i];
        }
        characters_[length_] = L'\0';
        return true;
    }
    bool Append(const wchar_t* text) { return Append(Text{text, LengthOf(text)}); }
    wchar_t* Get() { return characters_; }
    std::size_t Length() const { return length_; }
    void Cut(std::size_t length) {
        length_ = length;
        characters_[length_] = L'\0';
    }

  private:
    wchar_t characters_[kLineCapacity] = {};
    std::size_t length_ = 0;
};

// A line on standard error: characters on a console, ANSI bytes in a file or pipe, as
// the program itself writes its messages.
void WriteError(const wchar_t* first, const wchar_t* second = L"", const wchar_t* third = L"") {
    WideBuffer line;
    if (!line.Append(first) || !line.Append(second) || !line.Append(third) ||
        !line.Append(L"\r\n")) {
        return;
    }
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(error, &mode)) {
        WriteConsoleW(error, line.Get(), static_cast<DWORD>(line.Length()), &written, nullptr);
        return;
    }
    char bytes[2 * kLineCapacity];  // two bytes a character in a double-byte code page
    const int size = WideCharToMultiByte(CP_ACP, 0, line.Get(), static_cast<int>(line.Length()),
                                         bytes, sizeof bytes, nullptr, nullptr);
    if (size > 0) {
        WriteFile(error, bytes, static_cast<DWORD>(size), &written, nullptr);
    }
}

// The .exe beside this file: its own full name with the extension replaced.
bool ProgramBeside(WideBuffer& program) {
    wchar_t own[kLineCapacity];
    const DWORD length = GetModuleFileNameW(nullptr, own, kLineCapacity);
    if (length == 0 || length >= kLineCapacity || !program.Append(Text{own, length})) {
        return false;
    }
    std::size_t dot = length;
    for (std::size_t i = length; i > 0 && own[i - 1] != L'\\' && own[i - 1] != L'/'; --i) {
        if (own[i - 1] == L'.') {
            dot = i - 1;
            break;
        }
    }
    program.Cut(dot);
    return program.Append(L".exe");
}

bool HasArguments(Text rest) {
    for (std::size_t i = 0; i < rest.length; ++i) {
        if (rest.start[i] != L' ' && rest.start[i] != L'\t') {
            return true;
        }
    }
    return false;
}

// The standard handle `id`, made inheritable so that the program receives it (a console
// handle of Windows 7, which is no kernel handle, is passed on as it is).
HANDLE Inheritable(DWORD id) {
    const HANDLE handle = GetStdHandle(id);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
        SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
    return handle;
}

// Ctrl+C and Ctrl+Break are not passed on: the program is a window program, which
// Windows 8 and later do not even attach to this console. Ending here would give back
// the prompt while the program goes on writing into it, or, where it shares the
// console (Windows 7, Wine), stop a load half-way. A run takes moments: the
// companion waits for it, and the program's own exit code tells how it went.
BOOL WINAPI WaitForTheProgram(DWORD event) {
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

int Run() {
    const wchar_t* line = GetCommandLineW();
    const std::size_t size = LengthOf(line);
    const std::size_t nameEnd = tw::app::ProgramNameEnd(line, size);
    const Text rest{line + nameEnd, size - nameEnd};

    WideBuffer program;  // on the stack, which the linker makes large enough
    WideBuffer commandLine;
    if (!ProgramBeside(program)) {
        WriteError(L"TW-ReportDef-Saver.com: Der eigene Dateiname ist zu lang.");
        return kExitFailed;
    }
    // The program's quoted name, then everything behind this one's name as it was.
    if (!commandLine.Append(L"\"") || !commandLine.Append(program.Get()) ||
        !commandLine.Append(L"\"") || !commandLine.Append(rest)) {
        WriteError(L"TW-ReportDef-Saver.com: Die Befehlszeile ist zu lang.");
        return kExitFailed;
    }

    const bool waits = HasArguments(rest);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (waits) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = Inheritable(STD_INPUT_HANDLE);
        startup.hStdOutput = Inheritable(STD_OUTPUT_HANDLE);
        startup.hStdError = Inheritable(STD_ERROR_HANDLE);
        SetConsoleCtrlHandler(WaitForTheProgram, TRUE);
    }
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.Get(), commandLine.Get(), nullptr, nullptr, waits ? TRUE : FALSE, 0,
                        nullptr, nullptr, &startup, &started)) {
        wchar_t code[16];
        DWORD error = GetLastError();
        std::size_t at = sizeof code / sizeof code[0] - 1;
        code[at] = L'\0';
        do {
            code[--at] = static_cast<wchar_t>(L'0' + error % 10);
            error /= 10;
        } while (error != 0 && at > 0);
        WriteError(L"TW-ReportDef-Saver.com: Konnte \"", program.Get(), L"\" nicht starten.");
        WriteError(L"Windows-Fehler ", code + at, L".");
        return kExitFailed;
    }
    CloseHandle(started.hThread);
    DWORD exitCode = 0;
    if (waits && (WaitForSingleObject(started.hProcess, INFINITE) != WAIT_OBJECT_0 ||
                  !GetExitCodeProcess(started.hProcess, &exitCode))) {
        exitCode = kExitFailed;
    }
    CloseHandle(started.hProcess);
    return static_cast<int>(exitCode);
}

}  // namespace

// The entry point (app/companion/CMakeLists.txt names it to the linker): no runtime runs first.
extern "C" void ConsoleCompanionStart() {
    ExitProcess(static_cast<UINT>(Run()));
}
