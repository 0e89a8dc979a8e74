// A start whose windows cannot be made: the program says why in a box captioned with
// its title and ends with an exit code other than 0, and no window of it is left, so no
// message can reach an object that is gone. The system refuses the windows here as it
// does for a CBT hook that vetoes their creation.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "window_start.h"

namespace tw::app::test {
namespace {

// While it lives, the system refuses the first window of one class made on this thread;
// later ones, such as the box's own buttons, are made as usual.
class RefusedWindowClass {
  public:
    explicit RefusedWindowClass(const std::string& className) {
        refused_ = className;
        vetoed_ = false;
        hook_ = SetWindowsHookExA(WH_CBT, Veto, nullptr, GetCurrentThreadId());
    }
    RefusedWindowClass(const RefusedWindowClass&) = delete;
    RefusedWindowClass& operator=(const RefusedWindowClass&) = delete;
    ~RefusedWindowClass() {
        if (hook_ != nullptr) {
            UnhookWindowsHookEx(hook_);
        }
    }
    bool Installed() const { return hook_ != nullptr; }

  private:
    static LRESULT CALLBACK Veto(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_CREATEWND && !vetoed_ &&
            ClassName(reinterpret_cast<HWND>(wParam)) == refused_) {
            vetoed_ = true;
            return 1;
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static inline std::string refused_;
    static inline bool vetoed_ = false;
    HHOOK hook_;
};

// Reads a box that the start shows into `boxes` and closes it with OK.
std::function<void(HWND)> ReadAndClose(std::vector<MessageBoxSeen>& boxes) {
    return [&boxes](HWND box) {
        boxes.push_back(ReadMessageBox(box));
        PressDialogButton(box, IDOK);
    };
}

BOOL CALLBACK NoteWindowOfOurs(HWND window, LPARAM lParam) {
    const std::string name = ClassName(window);
    if (name == "TApplication" || name == "TForm1") {
        reinterpret_cast<std::vector<std::string>*>(lParam)->push_back(name);
    }
    return TRUE;
}

std::vector<std::string> WindowsOfOursLeft() {
    std::vector<std::string> left;
    EnumThreadWindows(GetCurrentThreadId(), NoteWindowOfOurs, reinterpret_cast<LPARAM>(&left));
    return left;
}

// Each kind of window the start makes, refused in turn: the task-bar entry's window,
// the main window, and the first edit and button inside it, made after the main window
// already stands.
TEST(StartFailureTest, ARefusedWindowIsReportedInABoxAndEndsTheStartWithNothingLeft) {
    for (const char* refused : {"TApplication", "TForm1", "Edit", "Button"}) {
        SCOPED_TRACE(refused);
        int exitCode = 0;
        std::vector<MessageBoxSeen> boxes;  // read once the watcher has gone
        {
            RefusedWindowClass veto(refused);
            ASSERT_TRUE(veto.Installed());
            const DialogWatcher watcher(kApplicationTitle, ReadAndClose(boxes));
            exitCode = RunWindowed(SW_SHOWNORMAL);
        }
        EXPECT_EQ(exitCode, kStartFailed);
        ASSERT_EQ(boxes.size(), 1u) << "no box, or more than one";
        const MessageBoxSeen& box = boxes.front();
        EXPECT_EQ(box.caption, kApplicationTitle);
        EXPECT_EQ(box.text.rfind("Das Programm kann nicht starten.", 0), 0u) << box.text;
        EXPECT_NE(box.text.find(std::string("\"") + refused + "\""), std::string::npos) << box.text;
        EXPECT_TRUE(box.errorIcon);
        EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"});
        EXPECT_EQ(WindowsOfOursLeft(), std::vector<std::string>{});
    }
}

// After a refused start the same process starts again as usual: the failure left no
// quit request and no class in a state that would stop the next windows.
TEST(StartFailureTest, AfterARefusedStartTheWindowStillComesUp) {
    {
        std::vector<MessageBoxSeen> boxes;
        RefusedWindowClass veto("Edit");
        const DialogWatcher watcher(kApplicationTitle, ReadAndClose(boxes));
        ASSERT_EQ(RunWindowed(SW_SHOWNORMAL), kStartFailed);
    }
    {
        TApplication application(kApplicationTitle);
        TForm1 form(application);
        application.ShowMainForm(SW_SHOWNORMAL);
        application.ProcessMessages();
        EXPECT_TRUE(IsWindowVisible(form.Handle()));
        EXPECT_NE(form.Edit1.Handle, nullptr);
    }
    EXPECT_TRUE(DropQuitRequest()) << "closing the main window did not end the loop";
}

}  // namespace
}  // namespace tw::app::test
