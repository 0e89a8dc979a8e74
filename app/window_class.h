// The window classes of the program's own windows, with the program's icon.
#pragma once

#include <windows.h>

namespace tw::app {

// The program's icon at `size` pixels; shared, so the system keeps it for the process.
HICON ProgramIcon(int size);

// Registers `className` for this module with the program's icon and the arrow cursor.
// A second registration of the same class fails harmlessly.
void RegisterWindowClass(const char* className, WNDPROC windowProc, HBRUSH background);

// The object a window of ours was created for: kept from WM_NCCREATE, whose creation
// parameter names it, to WM_NCDESTROY, after which the window's messages find none.
template <typename Object>
Object* ObjectOfWindow(HWND window, UINT message, LPARAM lParam) noexcept {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* object = reinterpret_cast<Object*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    }
    return object;
}

}  // namespace tw::app
