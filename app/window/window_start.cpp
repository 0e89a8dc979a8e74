// Start-up of the window and the report of a start that failed.
#include "window_start.h"

#include <windows.h>

#include <exception>

#include "application.h"
#include "form1.h"
#include "window_messages.h"

namespace tw::app {
namespace {

std::string ReasonOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return std::string();
    }
}

}  // namespace

std::string StartFailureText(const std::string& reason) {
    return MessageWith(messages::kCannotStart, {reason});
}

int RunWindowed(int showCommand, const std::optional<TakenName>& file) noexcept {
    std::exception_ptr failure;
    try {
        TApplication application(kApplicationTitle);
        TForm1 form1(application);
        if (file) {
            form1.OpenFile(*file);
        }
        form1.RecoverAtStart();
        return application.Run(showCommand);
    } catch (...) {
        failure = std::current_exception();
    }
    // Shown once the windows are gone: the box has no window of ours to wait for, and
    // none is left that a message could reach.
    try {
        MessageBoxA(nullptr, StartFailureText(ReasonOf(failure)).c_str(), kApplicationTitle,
                    MB_ICONERROR | MB_OK | MB_TASKMODAL);
    } catch (...) {
        // Not even the text could be made; the exit code still tells.
    }
    return kStartFailed;
}

}  // namespace tw::app
