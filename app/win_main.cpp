// The program's entry: with arguments, one save or load for a script and no window at
// all; without, the window until it has closed.
#include <windows.h>

#include <string>
#include <vector>

#include "command_line.h"
#include "command_line_run.h"
#include "standard_handles.h"
#include "window_start.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
    // The wide line, as the caller wrote it: the ANSI one has characters the code page
    // lacks replaced by look-alikes, a fullwidth quote by a real one that the split
    // would take for the end of an argument.
    const std::vector<std::wstring> arguments = tw::app::SplitCommandLine(GetCommandLineW());
    if (arguments.size() > 1) {
        return tw::app::RunCommandLine({arguments.begin() + 1, arguments.end()});
    }
    // The window reads and writes no terminal or console (standard_handles.h).
    tw::app::DropCharacterDeviceStandardHandles();
    return tw::app::RunWindowed(showCommand);
}
