// The DPI the window is laid out at. Where the system tells it per window
// (GetDpiForWindow, Windows 10 1607 on), the layout follows that answer; where it
// cannot (user32 of Windows 7 SP1 to 10 1511 lacks the function), the system DPI holds.
// The system reads its DPI when a process starts, so a case that needs another one runs
// again in a child process of this program, after the setting is made.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "app_test_support.h"
#include "form_fonts.h"
#include "form_layout.h"
#include "process_start_win32.h"
#include "window_dpi.h"

namespace tw::app::test {
namespace {

constexpr char kChildMark[] = "TW_FORM_DPI_TEST_CHILD";

// True in the child that runs the current test at `dpi`. In the test process itself,
// sets the user's screen to `dpi`, runs the current test in a child, expects it to
// pass, and returns false.
bool RunsAtSystemDpi(UINT dpi) {
    if (GetEnvironmentVariableA(kChildMark, nullptr, 0) != 0) {
        return true;
    }
    HKEY desktop = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0,
                            KEY_QUERY_VALUE | KEY_SET_VALUE, &desktop),
              ERROR_SUCCESS);
    // The setting as it was, put back afterwards for the tests that follow.
    DWORD before = 0;
    DWORD beforeSize = sizeof before;
    const bool hadSetting =
        RegQueryValueExA(desktop, "LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&before),
                         &beforeSize) == ERROR_SUCCESS;
    const DWORD value = dpi;
    EXPECT_EQ(RegSetValueExA(desktop, "LogPixels", 0, REG_DWORD,
                             reinterpret_cast<const BYTE*>(&value), sizeof value),
              ERROR_SUCCESS);

    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, sizeof program);
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string commandLine = std::string("\"") + program +
                              "\" --gtest_filter=" + test->test_suite_name() + "." + test->name();
    SetEnvironmentVariableA(kChildMark, "1");
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    const bool started = tw::test::StartPastLostStarts([&] {
        return CreateProcessA(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              nullptr, &startup, &child);
    });
    SetEnvironmentVariableA(kChildMark, nullptr);
    EXPECT_TRUE(started) << GetLastError();
    if (started) {
        EXPECT_EQ(WaitForSingleObject(child.hProcess, 60000), WAIT_OBJECT_0);
        DWORD exitCode = 1;
        GetExitCodeProcess(child.hProcess, &exitCode);
        EXPECT_EQ(exitCode, 0u) << "the case failed at " << dpi << " dpi (its output above)";
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
    }
    if (hadSetting) {
        RegSetValueExA(desktop, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&before),
                       sizeof before);
    } else {
        RegDeleteValueA(desktop, "LogPixels");
    }
    RegCloseKey(desktop);
    return false;
}

SIZE FrameSize(HWND window) {
    RECT frame{};
    GetWindowRect(window, &frame);
    return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

LONG FontHeightOf(HWND control) {
    LOGFONTA font{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)), sizeof font,
               &font);
    return font.lfHeight;
}

// The window and a control as the layout puts them at `dpi`.
void ExpectLaidOutAt(const TForm1& form, UINT dpi) {
    const SIZE expected = FormSize(dpi);
    const SIZE frame = FrameSize(form.Handle());
    EXPECT_EQ(frame.cx, expected.cx);
    EXPECT_EQ(frame.cy, expected.cy);
    const RECT place = ControlRect(LayoutOf(kBitBtn3), dpi);
    const RECT seen = RectIn(form.BitBtn3.Handle, form.Handle());
    EXPECT_EQ(seen.left, place.left);
    EXPECT_EQ(seen.top, place.top);
    EXPECT_EQ(seen.right, place.right);
    EXPECT_EQ(seen.bottom, place.bottom);
    EXPECT_EQ(FontHeightOf(form.Edit1.Handle), FontHeight(kWindowFontPoints, dpi));
}

UINT WINAPI Answers120(HWND) {
    return 120;
}

// The window made as start-up makes it, with `dpiForWindow` in place of the system's
// GetDpiForWindow, laid out as `dpi` has it; closed again, with the request to end the
// loop it leaves.
void ExpectLaidOutAt(UINT (*dpiForWindow)(HWND), UINT dpi) {
    {
        TApplication application("TW-ReportDef-Saver");
        TForm1 form(application, dpiForWindow);
        ExpectLaidOutAt(form, dpi);
    }
    DropQuitRequest();
}

TEST(FormDpiTest, TheLayoutFollowsWhatThePerWindowDpiAnswers) {
    ExpectLaidOutAt(Answers120, 120);
}

TEST(FormDpiTest, WithoutGetDpiForWindowTheLayoutTakesTheSystemDpi) {
    if (!RunsAtSystemDpi(144)) {
        return;
    }
    ASSERT_EQ(SystemDpi(), 144u) << "the screen setting did not take";
    ExpectLaidOutAt(nullptr, 144);
}

// Found by name in user32 where it is there (as in Wine 8); nowhere else.
TEST(FormDpiTest, GetDpiForWindowIsLookedUpInUser32AtRunTime) {
    EXPECT_NE(FindGetDpiForWindow(), nullptr);
    EXPECT_EQ(FindGetDpiForWindow(GetModuleHandleA("kernel32.dll")), nullptr);
    EXPECT_EQ(FindGetDpiForWindow(nullptr), nullptr);
}

}  // namespace
}  // namespace tw::app::test
