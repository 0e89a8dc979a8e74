// The application object and its window.
#include "application.h"

#include <commctrl.h>

#include "error_box.h"
#include "exception.h"

namespace tw::app {
namespace {

constexpr char kWindowClass[] = "TApplication";

std::string MessageOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const tw::Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return std::string();
    }
}

}  // namespace

TApplication::TApplication(const std::string& title) : title_(title) {
    // Loads the common controls the manifest asks for, so the controls take their look.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    // Of no size, so it shows nowhere but in the task bar, where it stands for the
    // program with its title; the main window, which it owns, gets no entry of its own.
    CreateHandle({kWindowClass, nullptr, 0, title_.c_str(),
                  WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0,
                  nullptr});
}

TApplication::~TApplication() {
    DestroyHandle();
}

void TApplication::SetMainForm(HWND form) noexcept {
    if (mainForm_ == nullptr) {
        mainForm_ = form;
    }
}

void TApplication::ShowMainForm(int showCommand) {
    if (showCommand == SW_SHOWMINNOACTIVE) {
        // The main window waits hidden until the task-bar entry is restored.
        ShowWindow(Handle(), SW_SHOWMINNOACTIVE);
        return;
    }
    ShowWindow(Handle(), SW_SHOWNOACTIVATE);
    ShowWindow(mainForm_, showCommand == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
}

int TApplication::Run(int showCommand) {
    ShowMainForm(showCommand);
    MSG message{};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        ProcessMessage(message);
    }
    return 0;
}

void TApplication::ProcessMessages() {
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message != WM_QUIT) {
            ProcessMessage(message);
        }
    }
}

void TApplication::ProcessMessage(MSG& message) const {
    // Tab, the arrow keys and the Alt access keys of the main window's controls.
    if (mainForm_ != nullptr && IsWindow(mainForm_) && IsDialogMessageA(mainForm_, &message)) {
        return;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
}

void TApplication::ShowException(const std::exception_ptr& failure) const noexcept {
    try {
        ReleaseCapture();
        ShowErrorBox(mainForm_, title_, MessageOf(failure));
    } catch (...) {
        // Nothing more can be shown; the window goes on.
    }
}

void TApplication::Minimize() const noexcept {
    // Hidden first, so that the window keeps no place on the desktop while the
    // task-bar entry goes down; its focus stays noted for the restore (WM_ACTIVATE).
    if (mainForm_ != nullptr) {
        ShowWindow(mainForm_, SW_HIDE);
    }
    ShowWindow(Handle(), SW_MINIMIZE);
}

void TApplication::Restore() const noexcept {
    if (IsIconic(Handle())) {
        ShowWindow(Handle(), SW_RESTORE);
    }
    if (mainForm_ == nullptr) {
        return;
    }
    if (!IsWindowVisible(mainForm_)) {
        ShowWindow(mainForm_, SW_SHOW);
    }
    SetForegroundWindow(mainForm_);
}

LRESULT TApplication::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    switch (message) {
        case WM_SYSCOMMAND:
            // The task-bar entry's own commands: minimise hides the main window with it.
            if ((wParam & 0xFFF0) == SC_MINIMIZE) {
                Minimize();
                return 0;
            }
            if ((wParam & 0xFFF0) == SC_RESTORE) {
                Restore();
                return 0;
            }
            break;
        case WM_SETFOCUS:
            // The task-bar entry was chosen: the main window, or the box or dialog that
            // it waits for, takes over.
            if (mainForm_ != nullptr && IsWindowVisible(mainForm_)) {
                SetActiveWindow(IsWindowEnabled(mainForm_) ? mainForm_
                                                           : GetLastActivePopup(mainForm_));
            }
            return 0;
        case WM_CLOSE:
            if (mainForm_ != nullptr) {
                PostMessageA(mainForm_, WM_CLOSE, 0, 0);
            }
            return 0;
        default:
            break;
    }
    return DefWindowProcA(Handle(), message, wParam, lParam);
}

}  // namespace tw::app
