/*
 * Launches child processes and measures them on the performance counter, polling where no handle
 * can tell that something has happened. Process handles give the Windows end of a run, while text
 * read from /proc gives the Linux end. The constructor of WindowedProgram finds the window and the
 * Linux pid that CloseAndWait later works on, so a launch that failed or showed no window leaves
 * nothing to close. Failures come back as negative seconds, not as exceptions.
 */
#include "process_timing.h"

#include <cstdlib>
#include <set>
#include <string>

namespace tw::bench {
namespace {

// The bytes of a small file such as one of /proc; empty where it cannot be read.
std::string ReadSmallFile(const std::string& name) {
    HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return {};
    }
    std::string bytes;
    char block[4096];
    DWORD got = 0;
    // Read until nothing more comes: files in /proc report a size of 0, so asking for the size
    // first would yield nothing.
    while (ReadFile(file, block, sizeof block, &got, nullptr) && got > 0) {
        bytes.append(block, got);
    }
    CloseHandle(file);
    return bytes;
}

// The Linux processes whose command line begins with `program`.
std::set<int> LinuxProcessesOf(const std::string& program) {
    std::set<int> found;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA("Z:\\proc\\*", &entry);
    if (search == INVALID_HANDLE_VALUE) {
        return found;
    }
    do {
        // atoi gives 0 for names such as "self" or "..", which drops everything but the numbered
        // process folders.
        const int pid = std::atoi(entry.cFileName);
        if (pid > 0) {
            const std::string commandLine =
                ReadSmallFile("Z:\\proc\\" + std::to_string(pid) + "\\cmdline");
            // A prefix test, since the arguments follow the program in the same text. An
            // unreadable or empty command line matches no non-empty `program`.
            if (commandLine.compare(0, program.size(), program) == 0) {
                found.insert(pid);
            }
        }
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return found;
}

// Gone, or a zombie that nobody reaps.
bool LinuxProcessHasEnded(int pid) {
    const std::string stat = ReadSmallFile("Z:\\proc\\" + std::to_string(pid) + "\\stat");
    // The name stands in parentheses and may hold a ')' itself, so the last one counts: in "57 (a)
    // b) Z 1" the three characters from there are ") Z", a zombie. No ')' at all means the file
    // could not be read, and the process counts as gone.
    const std::size_t afterName = stat.rfind(')');
    return afterName == std::string::npos || stat.compare(afterName, 3, ") Z") == 0;
}

// Passed through EnumWindows as its LPARAM: two fields to match and one for the result.
// `windowClass` is only borrowed and must outlive the search.
struct WindowSearch {
    DWORD process;
    const char* windowClass;
    HWND found = nullptr;
};

BOOL CALLBACK FindVisibleWindow(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<WindowSearch*>(lParam);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    if (process == search->process && IsWindowVisible(window) &&
        lstrcmpA(className, search->windowClass) == 0) {
        search->found = window;
        // FALSE stops the enumeration, so the first match is kept.
        return FALSE;
    }
    return TRUE;
}

}  // namespace

double Now() {
    LARGE_INTEGER frequency{};
    LARGE_INTEGER counter{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double RunToEnd(const std::string& commandLine, const std::string& output) {
    // The child gets these handles only because they are inheritable and CreateProcessA is told to
    // inherit.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE nul = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                             OPEN_EXISTING, 0, nullptr);
    HANDLE out = output.empty() ? nul
                                : CreateFileA(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                              &inheritable, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = out;
    startup.hStdError = nul;
    // CreateProcessA wants a writable buffer, hence the copy.
    std::string line = commandLine;
    PROCESS_INFORMATION process{};
    const double start = Now();
    const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    // `out` may be the same handle as `nul`, which must be closed only once. The child holds its
    // own copies.
    if (out != nul && out != INVALID_HANDLE_VALUE) {
        CloseHandle(out);
    }
    CloseHandle(nul);
    if (!started) {
        return -1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    const double seconds = Now() - start;
    // Starts as a failure, so an exit code that cannot be fetched is not taken for success.
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code == 0 ? seconds : -1;
}

WindowedProgram::WindowedProgram(const std::string& program, const std::string& windowClass) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    std::string line = "\"" + program + "\"";
    // Taken before the launch, to tell the new process from others of the same program, and before
    // the clock starts, so that the walk through /proc is not timed.
    const std::set<int> before = LinuxProcessesOf(program);
    const double start = Now();
    if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process_)) {
        return;
    }
    const double deadline = start + 30;
    WaitForInputIdle(process_.hProcess, 30000);
    WindowSearch search{process_.dwProcessId, windowClass.c_str()};
    // An idle process need not have shown its window yet, so the search repeats until the
    // deadline, and runs at least once even if the wait above used up the 30 s.
    for (;;) {
        EnumWindows(FindVisibleWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr || Now() > deadline) {
            break;
        }
        Sleep(1);
    }
    window_ = search.found;
    if (window_ != nullptr) {
        // Shown; idle once it has handled what showing it queued.
        WaitForInputIdle(process_.hProcess, 30000);
        startSeconds_ = Now() - start;
    }
    for (int pid : LinuxProcessesOf(program)) {
        if (before.count(pid) == 0) {
            // With 40 known before and 40 and 57 found now, 57 is kept; among several new ones the
            // highest wins, as the set is ascending.
            linuxPid_ = pid;
        }
    }
}

WindowedProgram::~WindowedProgram() {
    if (process_.hProcess == nullptr) {
        return;
    }
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.hProcess, 99);
        WaitForSingleObject(process_.hProcess, 5000);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
}

WindowedProgram::Exit WindowedProgram::CloseAndWait() {
    Exit exit;
    if (window_ == nullptr) {
        return exit;
    }
    const double start = Now();
    PostMessageA(window_, WM_CLOSE, 0, 0);
    // On a timeout both figures stay negative, and the destructor ends the process.
    if (WaitForSingleObject(process_.hProcess, 30000) != WAIT_OBJECT_0) {
        return exit;
    }
    exit.windowsSeconds = Now() - start;
    // Both waits share one start: if the Windows end took 20 s, 10 s remain here. Without a pid
    // the Linux figure stays negative.
    while (linuxPid_ != 0 && Now() - start < 30) {
        if (LinuxProcessHasEnded(linuxPid_)) {
            exit.linuxSeconds = Now() - start;
            break;
        }
        Sleep(2);
    }
    return exit;
}

}  // namespace tw::bench
