// The DPI that the window is laid out at. Windows 10 1607 and later tell it per window
// (GetDpiForWindow); user32 of the earlier systems the program runs on, Windows 7 SP1 to
// Windows 10 1511, lacks that function, so it is looked up at run time and never
// imported: an import of it would keep the program from starting there. Without it,
// the one DPI of the whole screen is used, which is what those systems scale a
// system-aware program to.
#pragma once

#include <windows.h>

namespace tw::app {

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND window);

// GetDpiForWindow of `user32` (by default the loaded user32.dll); null where it lacks it.
GetDpiForWindowFunction FindGetDpiForWindow(HMODULE user32 = GetModuleHandleA("user32.dll"));

// The DPI of the screen as a whole.
UINT SystemDpi();

// `window`'s DPI through `perWindow` where there is one (and it answers), else the
// system DPI.
UINT WindowDpi(HWND window, GetDpiForWindowFunction perWindow);

}  // namespace tw::app
