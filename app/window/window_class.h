// The window classes of the program's own windows, with the program's icon.
#pragma once

#include <windows.h>

namespace tw::app {

// The program's icon at `size` pixels; shared, so the system keeps it for the process.
HICON ProgramIcon(int size);

// Registers `className` for this module with the program's icon and the arrow cursor.
// A second registration of the same class fails harmlessly.
void RegisterWindowClass(const char* className, WNDPROC windowProc, HBRUSH background);

}  // namespace tw::app
