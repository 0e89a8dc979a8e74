// The program's entry: with arguments, one save or load for a script and no window at
// all; without, or with the name of one existing file alone, the window until it has
// closed.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "command_line_run.h"
#include "file_to_open.h"
#include "standard_handles.h"
#include "window_start.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
    // The wide line, as the caller wrote it: the ANSI one has characters the code page
    // lacks replaced by look-alikes, a fullwidth quote by a real one that the split
    // would take for the end of an argument.
    const std::vector<std::wstring> arguments = tw::app::SplitCommandLine(GetCommandLineW());
    const std::vector<std::wstring> behindName =
        arguments.size() > 1 ? std::vector<std::wstring>(arguments.begin() + 1, arguments.end())
                             : std::vector<std::wstring>();
    // As Explorer starts a program for a file (Open with, a file dragged onto its icon).
    const std::optional<tw::app::TakenName> file = tw::app::FileToOpen(behindName);
    if (!behindName.empty() && !file) {
        return tw::app::RunCommandLine(behindName);
    }
    // The window reads and writes no terminal or console (standard_handles.h).
    tw::app::DropCharacterDeviceStandardHandles();
    return tw::app::RunWindowed(showCommand, file);
}
