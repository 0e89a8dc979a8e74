// The program under test started as a process of its own with the standard handles a
// test chooses, and watched while it runs: every top-level window of the process seen
// on the way is recorded, so a test can say that none appeared.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "owned_process.h"

namespace tw::app::test {

// The program under test, as Wine shows its path.
inline const std::string kProgramPath = TW_PROGRAM_PATH;

// Handles the program gets as its standard input, output and error: inheritable, or
// null for a stream it shall not have.
struct StandardHandles {
    HANDLE input = nullptr;
    HANDLE output = nullptr;
    HANDLE error = nullptr;
};

// ANSI text (a test's names and arguments) as the UTF-16 that CreateProcessA would
// pass on for it.
std::wstring WideFromAnsi(const std::string& ansi);

class ChildProgram {
  public:
    // Starts `program` with `arguments` behind its quoted name, as CreateProcessW passes
    // them on. The process is created suspended and watched from before its first
    // instruction.
    ChildProgram(const std::wstring& program, const std::wstring& arguments,
                 const StandardHandles& handles);
    // The same for `kProgramPath` and ANSI arguments.
    ChildProgram(const std::string& arguments, const StandardHandles& handles)
        : ChildProgram(WideFromAnsi(kProgramPath), WideFromAnsi(arguments), handles) {}
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;
    // A program still running at the end is ended by force (OwnedProcess).

    bool Started() const noexcept { return process_.Started(); }
    DWORD ProcessId() const noexcept { return process_.Info().dwProcessId; }

    // Looks for top-level windows of the process now; records their class names.
    void Watch();
    // The top-level window of `className` (and `caption`, when given) once it exists,
    // watching meanwhile; null after `atMost`.
    HWND Window(const std::string& className, const std::string& caption = "",
                std::chrono::milliseconds atMost = std::chrono::seconds(10));
    // The main window once the program waits in its message loop: its controls exist
    // and a click posted to them is handled.
    HWND Form();
    // Watches until the process has ended, or `atMost` has passed (then it is ended
    // by force and STILL_ACTIVE returned). Returns the exit code.
    DWORD WatchUntilExit(std::chrono::milliseconds atMost);

    // Class names of the top-level windows seen so far, each window once.
    const std::vector<std::string>& WindowsSeen() const noexcept { return windowsSeen_; }

  private:
    OwnedProcess process_;
    std::vector<HWND> windows_;
    std::vector<std::string> windowsSeen_;
};

// `text` in double quotes, as a command line writes a name that may hold blanks.
inline std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// What a command-line run left behind.
struct CommandLineRun {
    DWORD exitCode = STILL_ACTIVE;
    std::string output;  // the bytes of standard output
    std::string error;   // the bytes of standard error
    std::vector<std::string> windowsSeen;
};

struct CommandLineStart {
    std::string arguments;
    // Bytes on standard input, a pipe closed behind them; nullopt: no standard input.
    std::optional<std::string> input = std::string();
    // How long standard input stays open before its bytes are sent.
    std::chrono::milliseconds inputDelay{0};
    bool output = true;  // false: no standard output
    // Where not empty: the arguments in UTF-16, in place of `arguments`, for characters
    // that the ANSI code page lacks.
    std::wstring wideArguments{};
    // Where not empty: the program to start in place of `kProgramPath`.
    std::wstring program{};
};

// Runs the program to its end with pipes for its standard streams, watching for
// windows all the while.
CommandLineRun RunCommandLine(const CommandLineStart& start);

// The layout of `type` as /save "" gives it on standard output.
std::string SavedLayout(const std::string& type);

// A handle of the test process that a child may inherit; closed when this goes.
class InheritableHandle {
  public:
    explicit InheritableHandle(HANDLE handle = nullptr) : handle_(handle) {}
    InheritableHandle(const InheritableHandle&) = delete;
    InheritableHandle& operator=(const InheritableHandle&) = delete;
    ~InheritableHandle() { Reset(); }
    HANDLE Get() const noexcept { return handle_; }
    void Reset() noexcept;

  private:
    HANDLE handle_;
};

// An existing file opened for reading, or a new one for writing, for a child to inherit.
HANDLE OpenInheritable(const std::string& name, bool forWriting);

}  // namespace tw::app::test
