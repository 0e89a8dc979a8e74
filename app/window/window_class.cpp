// Window class registration for the application's and the main window's classes.
#include "window_class.h"

#include "resource_ids.h"

namespace tw::app {

// LR_SHARED leaves the handle with the system, so no caller may pass it to DestroyIcon.
HICON ProgramIcon(int size) {
    return static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_PROGRAM),
                                         IMAGE_ICON, size, size, LR_SHARED));
}

void RegisterWindowClass(const char* className, WNDPROC windowProc, HBRUSH background) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hIcon = ProgramIcon(GetSystemMetrics(SM_CXICON));
    windowClass.hIconSm = ProgramIcon(GetSystemMetrics(SM_CXSMICON));
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = className;
    // The returned atom is dropped, so a class that could not be registered shows only later, when
    // CreateWindowEx fails to make a window of it.
    RegisterClassExA(&windowClass);
}

}  // namespace tw::app
