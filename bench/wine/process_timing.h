// Wall-clock timing of whole processes under Wine: a command run to its end, and a
// windowed program from its start until its window is shown and idle, then from the
// WM_CLOSE posted to that window until the process has ended.
//
// A process ends twice under Wine: for Windows (its handle is signalled) and, later,
// for Linux, once the Wine process has finished its own shutdown (closing its X
// connection among other things). A user's script that waits for the program waits
// for the second; both are measured. The Linux process is found through /proc, which
// Wine shows as Z:\proc.
#pragma once

#include <windows.h>

#include <string>

namespace tw::bench {

// Seconds on the performance counter.
double Now();

// Runs `commandLine` to its end, its standard output into the file `output` or, where
// none is named, thrown away; seconds, or a negative figure where it could not start
// or ended with a code other than 0.
double RunToEnd(const std::string& commandLine, const std::string& output = "");

class WindowedProgram {
  public:
    // Starts `program` and waits until the process is idle with a visible top-level
    // window of `windowClass`. StartSeconds() tells how long that took.
    WindowedProgram(const std::string& program, const std::string& windowClass);
    WindowedProgram(const WindowedProgram&) = delete;
    WindowedProgram& operator=(const WindowedProgram&) = delete;
    ~WindowedProgram();  // ends a process still running by force

    double StartSeconds() const noexcept { return startSeconds_; }

    struct Exit {
        double windowsSeconds = -1;  // until the process handle was signalled
        double linuxSeconds = -1;    // until the Linux process had gone
    };
    // Posts WM_CLOSE to the window and waits until the process has ended both ways
    // (a figure stays negative where that did not happen within 30 s).
    Exit CloseAndWait();

  private:
    PROCESS_INFORMATION process_{};
    HWND window_ = nullptr;
    int linuxPid_ = 0;  // 0: not found
    double startSeconds_ = -1;
};

}  // namespace tw::bench
