// Start-up: the application object with its title, the main window created hidden
// from its layout, then the message loop until the window has closed.
#include <windows.h>

#include "application.h"
#include "command_line.h"
#include "command_line_run.h"
#include "form1.h"
#include "standard_handles.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
    // With arguments: one save or load for a script, and no window at all.
    const std::vector<std::string> arguments = tw::app::SplitCommandLine(GetCommandLineA());
    if (arguments.size() > 1) {
        return tw::app::RunCommandLine({arguments.begin() + 1, arguments.end()});
    }
    // The window reads and writes no terminal or console (standard_handles.h).
    tw::app::DropCharacterDeviceStandardHandles();

    tw::app::TApplication application("TW-ReportDef-Saver");
    try {
        tw::app::TForm1 form1(application);
        return application.Run(showCommand);
    } catch (const std::exception&) {
        return 1;  // the window could not be made
    }
}
