// The browse button's open-file dialog, driven from a second thread as a user would:
// Cancel keeps Edit1, a confirmed name replaces it with the full path, the proposal is
// the name confirmed last, and the dialog stands where it belongs.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "app_test_support.h"
#include "temp_folder.h"

namespace tw::app::test {
namespace {

using tw::test::TempFolder;

// Control numbers of the open-file dialog (dlgs.h).
constexpr int kFileTypes = 0x470;      // cmb1
constexpr int kReadOnlyBox = 0x410;    // chx1
constexpr int kFileNameCombo = 0x47c;  // cmb13
constexpr int kFileNameEdit = 0x480;   // edt1

// The dialog's file-name field: an edit inside a combo box, or an edit of its own.
HWND FileNameField(HWND dialog) {
    if (HWND combo = GetDlgItem(dialog, kFileNameCombo)) {
        if (HWND edit = FindWindowExA(combo, nullptr, "Edit", nullptr)) {
            return edit;
        }
        return combo;
    }
    return GetDlgItem(dialog, kFileNameEdit);
}

// How a use of the dialog is answered: Cancel, or OK after typing `typed` into the
// file-name field (nothing typed: OK on the proposal as it stands).
struct Answer {
    bool cancel;
    std::string typed;
};
const Answer kCancel{true, ""};
Answer Typing(const std::string& name) {
    return Answer{false, name};
}

// What the dialog showed.
struct DialogSeen {
    std::string proposed;
    RECT frame{};
    std::string fileTypes;
    int fileTypeCount = 0;
    bool readOnlyBoxShown = true;
};

class BrowseDialogTest : public FormTest {
  protected:
    BrowseDialogTest() { SetCurrentDirectoryA(folder_.Path().string().c_str()); }
    // The dialog moves the working folder to that of a confirmed name; a later test
    // finds the folder it started in.
    ~BrowseDialogTest() override { SetCurrentDirectoryA(startFolder_.c_str()); }

    // Clicks "..." and answers the dialog.
    DialogSeen Browse(const Answer& answer) {
        DialogSeen seen;
        DialogWatcher watcher(form_->Handle(), [&answer, &seen](HWND dialog) {
            seen.proposed = WindowText(FileNameField(dialog));
            GetWindowRect(dialog, &seen.frame);
            HWND types = GetDlgItem(dialog, kFileTypes);
            seen.fileTypeCount = static_cast<int>(SendMessageA(types, CB_GETCOUNT, 0, 0));
            seen.fileTypes = WindowText(types);
            HWND readOnly = GetDlgItem(dialog, kReadOnlyBox);
            seen.readOnlyBoxShown = readOnly != nullptr && IsWindowVisible(readOnly);
            if (answer.cancel) {
                PressDialogButton(dialog, IDCANCEL);
                return;
            }
            if (!answer.typed.empty()) {
                SendMessageA(FileNameField(dialog), WM_SETTEXT, 0,
                             reinterpret_cast<LPARAM>(answer.typed.c_str()));
            }
            PressDialogButton(dialog, IDOK);
        });
        // Sent: the dialog has been answered and has closed when the click returns.
        SendMessageA(form_->Button1.Handle, BM_CLICK, 0, 0);
        PumpUntilActive();
        EXPECT_EQ(watcher.Seen(), 1);
        return seen;
    }

    std::string InFolder(const std::string& leaf) { return folder_ / leaf; }

    const std::string startFolder_ = std::filesystem::current_path().string();
    TempFolder folder_;
};

TEST_F(BrowseDialogTest, CancelKeepsTheTypedFileName) {
    form_->Edit1.SetText("getippt.twr");
    const DialogSeen seen = Browse(kCancel);
    EXPECT_EQ(form_->Edit1.Text(), "getippt.twr");
    EXPECT_EQ(seen.proposed, "");  // the first use proposes nothing, not Edit1's text
}

// The dialog shows the working folder; a new file's name comes back as a full path
// there, without an extension added.
TEST_F(BrowseDialogTest, ConfirmedNameOfAMissingFileReplacesEdit1WithItsFullPath) {
    form_->Edit1.SetText("getippt.twr");
    Browse(Typing("neu"));
    EXPECT_EQ(form_->Edit1.Text(), InFolder("neu"));
}

// The proposal is the name confirmed first, in its own folder, even after Edit1 was
// edited, a use was cancelled and the working folder moved elsewhere.
TEST_F(BrowseDialogTest, SecondUseProposesTheNameConfirmedFirst) {
    const std::string first = InFolder("unter\\erste.twr");
    CreateDirectoryA(InFolder("unter").c_str(), nullptr);
    Browse(Typing(first));
    ASSERT_EQ(form_->Edit1.Text(), first);

    form_->Edit1.SetText("anders.twr");
    Browse(kCancel);
    SetCurrentDirectoryA(folder_.Path().string().c_str());
    const DialogSeen second = Browse(Typing(""));
    EXPECT_EQ(second.proposed, "erste.twr");  // shown in its folder, by its name
    EXPECT_EQ(form_->Edit1.Text(), first);
}

// The longest name the dialog may return, 259 characters, arrives whole. (A longer one
// counts as Cancel; Wine 8's own dialog overruns a buffer of its own on such a name and
// crashes, so only the limit itself is driven here.)
TEST_F(BrowseDialogTest, NameOfTheLongestAllowedLengthArrivesWhole) {
    const std::string longest = InFolder(std::string(259 - InFolder("").size(), 'x'));
    ASSERT_EQ(longest.size(), 259u);
    Browse(Typing(longest));
    EXPECT_EQ(form_->Edit1.Text(), longest);
}

TEST_F(BrowseDialogTest, DialogShowsTheTwrFilterWithoutReadOnlyBoxOnTheWindowsMonitor) {
    const DialogSeen seen = Browse(kCancel);
    EXPECT_EQ(seen.fileTypes, "TW Report-Description (*.twr)");
    EXPECT_EQ(seen.fileTypeCount, 1);
    EXPECT_FALSE(seen.readOnlyBoxShown);

    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(MonitorFromWindow(form_->Handle(), MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& screen = monitor.rcMonitor;
    const int width = seen.frame.right - seen.frame.left;
    const int height = seen.frame.bottom - seen.frame.top;
    EXPECT_EQ(seen.frame.left, screen.left + (screen.right - screen.left - width) / 2);
    EXPECT_EQ(seen.frame.top, screen.top + (screen.bottom - screen.top - height) / 3);
}

}  // namespace
}  // namespace tw::app::test
