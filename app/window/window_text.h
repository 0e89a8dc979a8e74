// The whole text of a window or control, of any length: for the controls and for the
// drawing of a button's caption alike.
#pragma once

#include <windows.h>

#include <string>

namespace tw::app {

inline std::string WindowText(HWND window) {
    std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    const int length = GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(length));
    return text;
}

}  // namespace tw::app
