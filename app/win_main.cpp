// Start-up: the application object with its title, the main window created hidden
// from its layout, then the message loop until the window has closed.
#include <windows.h>

#include "application.h"
#include "form1.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
    tw::app::TApplication application("TW-ReportDef-Saver");
    try {
        tw::app::TForm1 form1(application);
        return application.Run(showCommand);
    } catch (const std::exception&) {
        return 1;  // the window could not be made
    }
}
