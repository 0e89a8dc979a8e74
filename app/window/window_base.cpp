// The shared window procedure, window creation and the windows' end.
#include "window_base.h"

#include "window_class.h"
#include "window_messages.h"

namespace tw::app {
namespace {

// The object a window of ours belongs to: named by the creation parameter at
// WM_NCCREATE, kept until WM_NCDESTROY, after which the window's messages find none.
WindowBase* ObjectOfWindow(HWND window, UINT message, LPARAM lParam) noexcept {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    return reinterpret_cast<WindowBase*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// Destroys a window without first withdrawing it from the screen. DestroyWindow hides a
// visible window before it destroys it; under Wine the hiding of a top-level window
// waits up to two seconds for a window manager's answer, which never comes where none
// runs, and the program's two windows made closing it take four seconds. Unmarked as
// visible first, the window is destroyed, and so taken off the screen, in one step.
void DestroyAtOnce(HWND window) noexcept {
    SetWindowLongPtrA(window, GWL_STYLE, GetWindowLongPtrA(window, GWL_STYLE) & ~WS_VISIBLE);
    DestroyWindow(window);
}

}  // namespace

std::string SystemErrorText(DWORD errorCode) {
    char text[512] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, errorCode, 0, text, sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n')) {
        --length;
    }
    return std::string(text, length);
}

EWindowError::EWindowError(const std::string& className, DWORD errorCode)
    : Exception(errorCode != 0 ? MessageWith(messages::kWindowNotMadeBecause,
                                             {className, SystemErrorText(errorCode)})
                               : MessageWith(messages::kWindowNotMade, {className})),
      errorCode_(errorCode) {}

WindowBase::~WindowBase() {
    if (handle_ != nullptr) {
        SetWindowLongPtrA(handle_, GWLP_USERDATA, 0);
        DestroyAtOnce(handle_);
    }
}

void WindowBase::CreateHandle(const WindowCreation& creation) {
    RegisterWindowClass(creation.className, WindowProc, creation.background);
    // The window procedure fills handle_ at WM_NCCREATE, so the handlers have it during
    // creation already.
    SetLastError(0);
    if (CreateWindowExA(creation.exStyle, creation.className, creation.caption, creation.style,
                        creation.left, creation.top, creation.width, creation.height,
                        creation.owner, nullptr, GetModuleHandleA(nullptr), this) == nullptr) {
        throw EWindowError(creation.className, GetLastError());
    }
}

void WindowBase::DestroyHandle() noexcept {
    if (handle_ != nullptr) {
        DestroyAtOnce(handle_);
    }
}

LRESULT CALLBACK WindowBase::WindowProc(HWND window, UINT message, WPARAM wParam,
                                        LPARAM lParam) noexcept {
    WindowBase* object = ObjectOfWindow(window, message, lParam);
    if (object == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    if (message == WM_NCCREATE) {
        object->handle_ = window;
    } else if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        object->handle_ = nullptr;
        return DefWindowProcA(window, message, wParam, lParam);
    }
    // The one place where a failed click is caught: the handler's exception ends here,
    // is shown, and the window goes on.
    try {
        return object->HandleMessage(message, wParam, lParam);
    } catch (...) {
        object->ShowException(std::current_exception());
        return 0;
    }
}

}  // namespace tw::app
