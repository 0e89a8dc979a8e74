// The program under test in a process of its own.
#include "child_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "app_test_support.h"
#include "process_start_win32.h"

namespace tw::app::test {
namespace {

using namespace std::chrono_literals;

struct WindowsOfProcess {
    DWORD process;
    std::vector<HWND> found;
};

// EnumWindows passes top-level windows, hidden ones included, but no controls inside them. TRUE
// throughout, as a process may own several.
BOOL CALLBACK CollectWindow(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<WindowsOfProcess*>(lParam);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search->process) {
        search->found.push_back(window);
    }
    return TRUE;
}

// A pipe whose one end the child inherits; the test's end is not inheritable, so the
// child's end closing (at its exit) ends the test's reads.
struct Pipe {
    // Nothing here closes the ends: whoever uses the pipe must, as RunCommandLine and ReadAll do.
    // Both stay null when CreatePipe fails.
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    explicit Pipe(bool childReads) {
        SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
        if (!CreatePipe(&read, &write, &inheritable, 0)) {
            ADD_FAILURE() << "CreatePipe: " << GetLastError();
            return;
        }
        SetHandleInformation(childReads ? write : read, HANDLE_FLAG_INHERIT, 0);
    }
};

// Reads on a thread of its own so that a child writing more than the pipe holds does not block.
// `bytes` must outlive the thread and be read only after the join. The loop ends when the last
// write end closes, and the thread then closes `pipe` itself.
std::thread ReadAll(HANDLE pipe, std::string& bytes) {
    return std::thread([pipe, &bytes] {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            bytes.append(buffer, got);
        }
        CloseHandle(pipe);
    });
}

}  // namespace

// CreateFileA reports failure with INVALID_HANDLE_VALUE, other calls with null; neither may be
// closed. Setting null makes a second call do nothing.
void InheritableHandle::Reset() noexcept {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) {
        CloseHandle(handle_);
    }
    handle_ = nullptr;
}

// For writing, an existing file is emptied; for reading, it must exist. Sharing both ways lets the
// test open the file while the child holds it. The caller owns the handle, which is
// INVALID_HANDLE_VALUE after a failure.
HANDLE OpenInheritable(const std::string& name, bool forWriting) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    const HANDLE file = CreateFileA(
        name.c_str(), forWriting ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
        &inheritable, forWriting ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << name << ": " << GetLastError();
    return file;
}

std::wstring WideFromAnsi(const std::string& ansi) {
    // MultiByteToWideChar treats a length of 0 as an error, so the empty string is answered here.
    if (ansi.empty()) {
        return {};
    }
    const int size = static_cast<int>(ansi.size());
    // One wide character per byte is room enough; where two bytes make one character, the resize
    // cuts off the rest.
    std::wstring wide(ansi.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_ACP, 0, ansi.data(), size, wide.data(), size)));
    return wide;
}

ChildProgram::ChildProgram(const std::wstring& program, const std::wstring& arguments,
                           const StandardHandles& handles) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = handles.input;
    startup.hStdOutput = handles.output;
    startup.hStdError = handles.error;
    // The quotes keep a path with spaces together as the first argument. The string is a named
    // variable because CreateProcessW wants a buffer it may write to.
    std::wstring commandLine =
        L"\"" + program + L"\"" + (arguments.empty() ? L"" : L" ") + arguments;
    PROCESS_INFORMATION started{};
    if (!tw::test::StartPastLostStarts([&] {
            started = PROCESS_INFORMATION{};  // whatever a failed try left there
            return CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                  CREATE_SUSPENDED, nullptr, nullptr, &startup, &started);
        })) {
        ADD_FAILURE() << "cannot start " << commandLine << ": " << GetLastError();
        return;
    }
    *process_.Receive() = started;
    Watch();
    // Created suspended, the program runs none of its code before this call, so `process_` already
    // holds its handles by then.
    ResumeThread(process_.Info().hThread);
}

// Both lists grow together, one entry per window when first seen, and keep it after the window
// closes. The class name is read at once because it cannot be asked for later.
void ChildProgram::Watch() {
    WindowsOfProcess search{process_.Info().dwProcessId, {}};
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
    for (HWND window : search.found) {
        if (std::find(windows_.begin(), windows_.end(), window) == windows_.end()) {
            windows_.push_back(window);
            windowsSeen_.push_back(ClassName(window));
        }
    }
}

// Looks at least once, even with no time allowed. IsWindow passes over closed windows still in the
// list, and an empty caption matches any. A null result does not fail the test; that is left to
// the caller.
HWND ChildProgram::Window(const std::string& className, const std::string& caption,
                          std::chrono::milliseconds atMost) {
    const auto end = std::chrono::steady_clock::now() + atMost;
    do {
        Watch();
        for (HWND window : windows_) {
            if (IsWindow(window) && ClassName(window) == className &&
                (caption.empty() || WindowText(window) == caption)) {
                return window;
            }
        }
        std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < end);
    return nullptr;
}

HWND ChildProgram::Form() {
    const HWND form = Window("TForm1");
    // Zero means the program is idle; a time-out after 10 s and an error are both other values.
    // The form is returned even then.
    if (form != nullptr && WaitForInputIdle(process_.Info().hProcess, 10000) != 0) {
        ADD_FAILURE() << "the program does not wait for input";
    }
    return form;
}

// STILL_ACTIVE stands for "no exit code": the program was not started, or was ended by force here.
// The 1 ms wait is also the pause between two looks at the windows.
DWORD ChildProgram::WatchUntilExit(std::chrono::milliseconds atMost) {
    if (!Started()) {
        return STILL_ACTIVE;
    }
    const auto end = std::chrono::steady_clock::now() + atMost;
    // Polled every millisecond: a window, a message box or a dialog would be seen.
    while (WaitForSingleObject(process_.Info().hProcess, 1) == WAIT_TIMEOUT) {
        Watch();
        if (std::chrono::steady_clock::now() > end) {
            ADD_FAILURE() << "the program did not end in time";
            process_.EndByForce();
            return STILL_ACTIVE;
        }
    }
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_.Info().hProcess, &code);
    return code;
}

CommandLineRun RunCommandLine(const CommandLineStart& start) {
    CommandLineRun run;
    Pipe output(false);
    Pipe error(false);
    std::optional<Pipe> input;
    if (start.input) {
        input.emplace(true);
    }
    // Declared outside the block so that they can be joined after `program` is gone.
    std::thread outputReader;
    std::thread errorReader;
    std::thread inputWriter;
    {
        ChildProgram program(
            start.program.empty() ? WideFromAnsi(kProgramPath) : start.program,
            start.wideArguments.empty() ? WideFromAnsi(start.arguments) : start.wideArguments,
            StandardHandles{input ? input->read : nullptr, start.output ? output.write : nullptr,
                            error.write});
        // The child holds its own ends now.
        CloseHandle(output.write);
        // While the test held a write end too, ReadFile in ReadAll would go on waiting after the
        // child's exit, and the joins below would not return.
        CloseHandle(error.write);
        if (input) {
            CloseHandle(input->read);
            // Takes the handle by value and `start` by reference, which holds because the thread
            // is joined before the function returns. Closing the pipe after the write is what
            // gives the child its end of input.
            inputWriter = std::thread([&start, pipe = input->write] {
                std::this_thread::sleep_for(start.inputDelay);
                DWORD written = 0;
                WriteFile(pipe, start.input->data(), static_cast<DWORD>(start.input->size()),
                          &written, nullptr);
                CloseHandle(pipe);
            });
        }
        outputReader = ReadAll(output.read, run.output);
        errorReader = ReadAll(error.read, run.error);
        // Both readers are already running, so a child with much output can finish while this
        // waits.
        run.exitCode = program.WatchUntilExit(60s);
        run.windowsSeen = program.WindowsSeen();
    }
    outputReader.join();
    errorReader.join();
    if (inputWriter.joinable()) {
        inputWriter.join();
    }
    return run;
}

// `type` goes into the command line unquoted, so it must be a single word. A failed run fails the
// test with the program's own error text, yet its output is still returned.
std::string SavedLayout(const std::string& type) {
    const CommandLineRun run = RunCommandLine({"/save \"\" /q /type " + type});
    EXPECT_EQ(run.exitCode, 0u) << run.error;
    return run.output;
}

}  // namespace tw::app::test
