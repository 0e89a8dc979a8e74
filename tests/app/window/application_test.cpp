// The application object around the main window: minimising the window hides it
// behind the task-bar entry and restoring the entry brings it back with its focus.
#include <gtest/gtest.h>
#include <windows.h>

#include "app_test_support.h"

namespace tw::app::test {
namespace {

class MinimiseTest : public FormTest {};

TEST_F(MinimiseTest, MinimisingHidesTheWindowAndRestoringShowsItWithItsFocus) {
    HWND form = form_->Handle();
    HWND application = application_.Handle();
    SetFocus(form_->BitBtn2.Handle);
    ProcessPending();

    SendMessageA(form, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    PumpUntil([&] { return !IsWindowVisible(form) && IsIconic(application); },
              "the window hidden, its task-bar entry minimised");
    EXPECT_FALSE(IsWindowVisible(form));
    EXPECT_TRUE(IsIconic(application));

    SendMessageA(application, WM_SYSCOMMAND, SC_RESTORE, 0);
    PumpUntil(
        [&] {
            return IsWindowVisible(form) && !IsIconic(application) &&
                   GetFocus() == form_->BitBtn2.Handle;
        },
        "the window back, with the focus where it was");
    EXPECT_TRUE(IsWindowVisible(form));
    EXPECT_FALSE(IsIconic(application));
    EXPECT_EQ(GetFocus(), form_->BitBtn2.Handle) << WindowText(GetFocus());
}

}  // namespace
}  // namespace tw::app::test
