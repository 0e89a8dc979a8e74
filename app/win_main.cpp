// The program's entry: the window, until it has closed.
#include <windows.h>

#include "window_start.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
    return tw::app::RunWindowed(showCommand);
}
