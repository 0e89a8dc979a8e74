// Run-time lookup of the per-window DPI and its fallback.
#include "window_dpi.h"

#include "win32_owners.h"

namespace tw::app {

GetDpiForWindowFunction FindGetDpiForWindow(HMODULE user32) {
    if (user32 == nullptr) {
        return nullptr;
    }
    // Through void*: a FARPROC may be converted to any function pointer type, but not
    // directly without a cast-function-type warning.
    return reinterpret_cast<GetDpiForWindowFunction>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")));
}

UINT SystemDpi() {
    WindowDc screen(nullptr);
    const int dpi = screen.Get() != nullptr ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 0;
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

UINT WindowDpi(HWND window, GetDpiForWindowFunction perWindow) {
    const UINT dpi = perWindow != nullptr ? perWindow(window) : 0;
    return dpi != 0 ? dpi : SystemDpi();
}

}  // namespace tw::app
