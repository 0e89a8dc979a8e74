// The application object: its title, its hidden-looking window that carries the title
// and the icon in the task bar and owns the main window, the message loop with the
// dialog manager's keyboard handling, and the error box for failed clicks.
#pragma once

#include <windows.h>

#include <exception>
#include <string>

#include "window_base.h"

namespace tw::app {

class TApplication : public WindowBase {
  public:
    // `title` is the task-bar entry's text and every error box's caption. Throws
    // EWindowError when the window cannot be made.
    explicit TApplication(const std::string& title);
    ~TApplication();

    const std::string& Title() const noexcept { return title_; }

    // The first form created becomes the main window; closing it ends the loop.
    HWND MainForm() const noexcept { return mainForm_; }
    void SetMainForm(HWND form) noexcept;

    // Shows the main window as the program was asked to start: normal, maximised
    // (SW_SHOWMAXIMIZED) or minimised without activation (SW_SHOWMINNOACTIVE).
    void ShowMainForm(int showCommand);

    // Runs the message loop until the main window has closed. Returns the exit code.
    int Run(int showCommand);

    // Handles every message waiting in the queue, then returns (for tests). A quit
    // request found there is dropped.
    void ProcessMessages();

    // Releases the mouse and shows the message of a failed click in the error box.
    void ShowException(const std::exception_ptr& failure) const noexcept override;

    void Terminate() const noexcept { PostQuitMessage(0); }
    // Hides the main window and leaves only the minimised task-bar entry. The window is
    // hidden explicitly: Wine's virtual desktop leaves an owned window showing when its
    // owner is minimised.
    void Minimize() const noexcept;
    // Brings the main window back from the task bar and activates it.
    void Restore() const noexcept;

  private:
    void ProcessMessage(MSG& message) const;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) noexcept override;

    std::string title_;
    HWND mainForm_ = nullptr;
};

}  // namespace tw::app
