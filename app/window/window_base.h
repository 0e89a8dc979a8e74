// The base of the program's own windows, the application window and TForm1: the object
// owns its window, and one window procedure, shared by all of them, finds the object a
// message is for and hands the message over. That procedure is also the one place where
// an exception that a handler throws is caught and shown: none may cross back into the
// system's code.
#pragma once

#include <windows.h>

#include <exception>
#include <string>

#include "exception.h"

namespace tw::app {

// A window that could not be made, with the system's reason.
class EWindowError : public tw::Exception {
  public:
    // `className` names the window; `errorCode` is the system's (0: none given).
    EWindowError(const std::string& className, DWORD errorCode);
    DWORD ErrorCode() const noexcept { return errorCode_; }

  private:
    DWORD errorCode_;
};

// What CreateWindowEx takes. The class is registered for the shared window procedure.
struct WindowCreation {
    const char* className;
    HBRUSH background;
    DWORD exStyle;
    const char* caption;
    DWORD style;
    int left;
    int top;
    int width;
    int height;
    HWND owner;
};

class WindowBase {
  public:
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;

    HWND Handle() const noexcept { return handle_; }

  protected:
    WindowBase() = default;
    // A window still left here is destroyed without its messages reaching the object,
    // whose own part is gone by now. This is the road out of a constructor that threw
    // after its window was made.
    ~WindowBase();

    // Makes the window; throws EWindowError when the system refuses.
    void CreateHandle(const WindowCreation& creation);
    // Destroys the window, at once (see window_base.cpp), while the object is whole, so
    // that it sees WM_DESTROY.
    void DestroyHandle() noexcept;

    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // Shows a failure that left HandleMessage.
    virtual void ShowException(const std::exception_ptr& failure) const noexcept = 0;

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam,
                                       LPARAM lParam) noexcept;

    HWND handle_ = nullptr;
};

// The system's text for `errorCode`, in the user's language, without its line end;
// empty when it has none.
std::string SystemErrorText(DWORD errorCode);

}  // namespace tw::app
