// The standard handles as each mode wants them: the window reads and writes no
// terminal, while the command line uses the one it was started from.
#pragma once

#include <windows.h>

#include <array>
#include <string_view>

namespace tw::app {

// Window mode, before the window is made: every standard handle that is a character
// device (a console; under Wine the terminal the program was started from; NUL) is put
// away, so that the window meets what it meets on Windows when started from Explorer or
// a console: no standard input or output. An empty file name then fails at once (load
// "E/A-Fehler 6", save "E/A-Fehler 105") instead of waiting for input typed into a
// terminal the user may not even see. Files and pipes stay.
void DropCharacterDeviceStandardHandles() noexcept;

// Command-line mode: the standard handles the program was given (a file, a pipe, a
// terminal). Where one is missing, as for a program with a window started from a
// console without redirection, the program attaches to its parent's console and uses
// that; without one the stream stays missing. Handles opened here are closed, and the
// standard handles put back, when this goes.
class CommandLineStreams {
  public:
    CommandLineStreams();
    CommandLineStreams(const CommandLineStreams&) = delete;
    CommandLineStreams& operator=(const CommandLineStreams&) = delete;
    ~CommandLineStreams();

    // Writes ANSI text to standard output or standard error: a console gets it as the
    // characters it stands for, a file or pipe the bytes as they are. Nothing happens
    // where the stream is missing.
    static void WriteOutput(std::string_view text) noexcept;
    static void WriteError(std::string_view text) noexcept;
    // Whether standard error goes anywhere (a file, a pipe, NUL, a console, also one
    // attached to here): not for a program started from Explorer, where what it writes
    // there nobody reads.
    static bool ErrorHasReader() noexcept;

  private:
    struct Replaced {
        DWORD id = 0;
        HANDLE previous = nullptr;
        HANDLE opened = nullptr;  // owned
    };
    std::array<Replaced, 3> replaced_{};
};

}  // namespace tw::app
