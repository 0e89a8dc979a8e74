// The window's keyboard, typed through the system's input queue: Tab order, the
// arrow keys among the options, the Alt access keys, and Enter and Escape, which press
// no button unless one has the focus.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "app_test_support.h"
#include "scoped_environment.h"
#include "temp_folder.h"

namespace tw::app::test {
namespace {

using tw::test::FileExists;
using tw::test::TempFolder;

class FormKeyboardTest : public FormTest {
  protected:
    // Types `chord` and counts the boxes and dialogs it opens, each closed with Cancel,
    // or with OK where it has no Cancel.
    int TypeAndCountDialogs(std::initializer_list<WORD> chord) {
        DialogWatcher watcher(form_->Handle(), [](HWND dialog) {
            PressDialogButton(dialog, GetDlgItem(dialog, IDCANCEL) != nullptr ? IDCANCEL : IDOK);
        });
        Type(chord);
        PumpUntilActive();
        return watcher.Seen();
    }

    TempFolder folder_;
};

TEST_F(FormKeyboardTest, TabWalksEdit1ButtonsBrowseChosenOptionAndClose) {
    const std::vector<HWND> order{form_->Edit1.Handle,         form_->BitBtn1.Handle,
                                  form_->BitBtn2.Handle,       form_->Button1.Handle,
                                  form_->RadioGroup1.Items[0], form_->BitBtn3.Handle,
                                  form_->Edit1.Handle};
    ASSERT_EQ(GetFocus(), order.front());
    for (size_t i = 1; i < order.size(); ++i) {
        Type({VK_TAB});
        EXPECT_EQ(GetFocus(), order[i]) << "after Tab " << i << ": " << WindowText(GetFocus());
    }
    for (size_t i = order.size() - 1; i > 0; --i) {
        Type({VK_SHIFT, VK_TAB});
        EXPECT_EQ(GetFocus(), order[i - 1]) << "after Shift+Tab: " << WindowText(GetFocus());
    }
}

// Rückgängig, once there is something to undo, comes last: after Schließen. Alt+R presses
// it; with no record after all, its click says so, and the button, disabled again, gives
// the focus back to the file name.
TEST_F(FormKeyboardTest, RueckgaengigComesAfterSchliessenAndAltRPressesIt) {
    EnableWindow(form_->Button2.Handle, TRUE);
    SetFocus(form_->BitBtn3.Handle);
    Type({VK_TAB});
    EXPECT_EQ(GetFocus(), form_->Button2.Handle);
    Type({VK_TAB});
    EXPECT_EQ(GetFocus(), form_->Edit1.Handle);
    Type({VK_SHIFT, VK_TAB});
    EXPECT_EQ(GetFocus(), form_->Button2.Handle);

    TempFolder appData;
    const ScopedEnvironmentVariable environment("LOCALAPPDATA", appData.Path().string());
    EXPECT_EQ(TypeAndCountDialogs({VK_MENU, 'R'}), 1);  // "Keine Sicherung für ..."
    EXPECT_FALSE(IsWindowEnabled(form_->Button2.Handle));
    EXPECT_EQ(GetFocus(), form_->Edit1.Handle);
    EXPECT_EQ(TypeAndCountDialogs({VK_MENU, 'R'}), 0) << "a disabled button takes no key";
}

TEST_F(FormKeyboardTest, TabReachesTheChosenOptionOnly) {
    SendMessageA(form_->RadioGroup1.Items[2], BM_CLICK, 0, 0);
    SetFocus(form_->Button1.Handle);
    Type({VK_TAB});
    EXPECT_EQ(GetFocus(), form_->RadioGroup1.Items[2]);
    Type({VK_TAB});
    EXPECT_EQ(GetFocus(), form_->BitBtn3.Handle);
}

TEST_F(FormKeyboardTest, ArrowKeysMoveAmongTheOptionsAndChooseThem) {
    struct Step {
        WORD key;
        int chosen;
    };
    const Step steps[] = {{VK_DOWN, 1}, {VK_DOWN, 2},  {VK_DOWN, 0}, {VK_UP, 2},
                          {VK_UP, 1},   {VK_RIGHT, 2}, {VK_LEFT, 1}};
    SetFocus(form_->RadioGroup1.Items[0]);
    for (const Step& step : steps) {
        Type({step.key});
        EXPECT_EQ(GetFocus(), form_->RadioGroup1.Items[static_cast<size_t>(step.chosen)]);
        EXPECT_EQ(form_->RadioGroup1.ItemIndex(), step.chosen);
    }
}

// With a missing file named, a load shows a box and a save creates the file: each
// press leaves a trace.
TEST_F(FormKeyboardTest, AltLPressesLoadAltSPressesSave) {
    const std::string missing = folder_ / "missing.twr";
    form_->Edit1.SetText(missing);
    EXPECT_EQ(TypeAndCountDialogs({VK_MENU, 'L'}), 1);
    EXPECT_FALSE(FileExists(missing));

    EXPECT_EQ(TypeAndCountDialogs({VK_MENU, 'S'}), 0);
    EXPECT_TRUE(FileExists(missing));
}

TEST_F(FormKeyboardTest, AltCClosesTheWindow) {
    HWND window = form_->Handle();
    Type({VK_MENU, 'C'});
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(FormKeyboardTest, EnterAndEscapeInEdit1PressNothing) {
    const std::string missing = folder_ / "missing.twr";
    form_->Edit1.SetText(missing);
    for (WORD key : {VK_RETURN, VK_ESCAPE}) {
        SCOPED_TRACE(key);
        ASSERT_EQ(GetFocus(), form_->Edit1.Handle);
        EXPECT_EQ(TypeAndCountDialogs({key}), 0);
        EXPECT_FALSE(FileExists(missing));
        EXPECT_TRUE(IsWindow(form_->Handle()));
        EXPECT_EQ(form_->Edit1.Text(), missing);
    }
}

// A button that has the focus is pressed by Enter or Space; Escape still does nothing.
TEST_F(FormKeyboardTest, EnterOrSpacePressTheFocusedButton) {
    const std::string file = folder_ / "saved.twr";
    form_->Edit1.SetText(file);
    for (WORD key : {VK_RETURN, VK_SPACE}) {
        SCOPED_TRACE(key);
        DeleteFileA(file.c_str());
        SetFocus(form_->BitBtn2.Handle);
        EXPECT_EQ(TypeAndCountDialogs({key}), 0);
        EXPECT_TRUE(FileExists(file));
    }
    SetFocus(form_->Button1.Handle);
    EXPECT_EQ(TypeAndCountDialogs({VK_ESCAPE}), 0);
    EXPECT_EQ(TypeAndCountDialogs({VK_RETURN}), 1);  // the browse dialog, cancelled
    EXPECT_EQ(form_->Edit1.Text(), file);
}

}  // namespace
}  // namespace tw::app::test
