// The program's standard streams. The window, started without arguments, counts a
// console or terminal as no stream at all, so that "Laden" and "Speichern" with an empty
// file name fail at once, as they do for a program without standard streams, and the
// window goes on answering; a file given as standard input or output is used. The
// command line, started without streams, writes to the console it was started from.
//
// terminal_test.py runs the window's console case once more with this process on a
// real pseudo-terminal, which Wine turns into a console for the program as it does when
// the program is started from a shell.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app_test_support.h"
#include "child_program.h"
#include "file_handle.h"
#include "line_helpers.h"
#include "resource_ids.h"
#include "table_layout_fixture.h"
#include "temp_folder.h"
#include "test_registry.h"

namespace tw::app::test {
namespace {

using namespace std::chrono_literals;
using tw::test::kSettings;
using tw::test::Line;
using tw::test::TempFolder;
using tw::test::TestRegistry;

const std::string kTableProperties = kSettings + "Table\\Properties";

// The console handed to the program: this process's own where it runs on a terminal,
// otherwise a new one for the test's time, whose screen then shows whether anything
// reached it. Afterwards the process is as it was, without a console of its own and
// with its own standard handles, so that a command-line run of a later test finds no
// console to attach to.
class TestConsole {
  public:
    TestConsole() {
        DWORD mode = 0;
        onTerminal_ = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != FALSE;
        if (!onTerminal_) {
            // AllocConsole makes the new console's handles the standard ones; this
            // process's own output stays where the test runner reads it.
            FreeConsole();
            allocated_ = AllocConsole() != FALSE;
            EXPECT_TRUE(allocated_) << "AllocConsole: " << GetLastError();
            for (std::size_t i = 0; i < kStandard.size(); ++i) {
                consoleHandles_[i] = GetStdHandle(kStandard[i]);
                SetStdHandle(kStandard[i], ownHandles_[i]);
            }
        }
        SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
        for (auto [name, handle] : {std::pair{"CONIN$", &input_}, {"CONOUT$", &output_}}) {
            *handle =
                CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            &inheritable, OPEN_EXISTING, 0, nullptr);
            EXPECT_NE(*handle, INVALID_HANDLE_VALUE) << name << ": " << GetLastError();
        }
    }
    TestConsole(const TestConsole&) = delete;
    TestConsole& operator=(const TestConsole&) = delete;
    ~TestConsole() {
        for (HANDLE handle : {input_, output_}) {
            if (handle != INVALID_HANDLE_VALUE) {
                CloseHandle(handle);
            }
        }
        if (allocated_) {
            // Wine's FreeConsole closes whatever the standard handles are for those that
            // AllocConsole made: for that moment they are the console's again.
            for (std::size_t i = 0; i < kStandard.size(); ++i) {
                SetStdHandle(kStandard[i], consoleHandles_[i]);
            }
            FreeConsole();
            for (std::size_t i = 0; i < kStandard.size(); ++i) {
                SetStdHandle(kStandard[i], ownHandles_[i]);
            }
        }
    }

    bool OnTerminal() const noexcept { return onTerminal_; }
    HANDLE Input() const noexcept { return input_; }
    HANDLE Output() const noexcept { return output_; }

    // The characters of the console's screen buffer, blanks and all.
    std::wstring ScreenText() const {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (!GetConsoleScreenBufferInfo(output_, &info)) {
            ADD_FAILURE() << "cannot read the console: " << GetLastError();
            return {};
        }
        std::wstring text(static_cast<std::size_t>(info.dwSize.X) * info.dwSize.Y, L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(output_, text.data(), static_cast<DWORD>(text.size()),
                                    COORD{0, 0}, &read);
        text.resize(read);
        return text;
    }

  private:
    static constexpr std::array<DWORD, 3> kStandard{STD_INPUT_HANDLE, STD_OUTPUT_HANDLE,
                                                    STD_ERROR_HANDLE};
    const std::array<HANDLE, 3> ownHandles_{GetStdHandle(kStandard[0]), GetStdHandle(kStandard[1]),
                                            GetStdHandle(kStandard[2])};
    std::array<HANDLE, 3> consoleHandles_{};
    bool onTerminal_ = false;
    bool allocated_ = false;
    HANDLE input_ = INVALID_HANDLE_VALUE;
    HANDLE output_ = INVALID_HANDLE_VALUE;
};

// Clicks a button of the program's window; returns the text of the error box that
// answers within `atMost` after pressing its OK, or nullopt where none came.
std::optional<std::string> ClickAndReadBox(ChildProgram& program, HWND form, int button,
                                           std::chrono::milliseconds atMost) {
    PostMessageA(GetDlgItem(form, button), BM_CLICK, 0, 0);
    const HWND box = program.Window("#32770", "TW-ReportDef-Saver", atMost);
    if (box == nullptr) {
        return std::nullopt;
    }
    // The box exists before its text does; it has its text once it waits for input.
    EXPECT_TRUE(Answers(box)) << "the box waits for no input";
    const std::string text = ReadMessageBox(box).text;
    PressDialogButton(box, IDOK);
    EXPECT_TRUE(WaitUntil([box] { return IsWindow(box) == FALSE; })) << "the box did not close";
    return text;
}

// Clicks a button and waits for its handler to end; false where it had not ended in time.
bool ClickAndWait(HWND form, int button) {
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutA(GetDlgItem(form, button), BM_CLICK, 0, 0, SMTO_NORMAL, 10000,
                               &ignored) != 0;
}

TEST(StandardStreamsTest, AConsoleCountsAsNoStandardStreamAndNothingWaitsForIt) {
    TestRegistry registry;
    registry.CreateKey(kTableProperties);  // a load that read a line would store it here
    const TestConsole console;
    ChildProgram program("", StandardHandles{console.Input(), console.Output(), console.Output()});
    const HWND form = program.Form();
    ASSERT_NE(form, nullptr);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ClickAndReadBox(program, form, kBitBtn1, 10s), "E/A-Fehler 6.");
    EXPECT_EQ(ClickAndReadBox(program, form, kBitBtn2, 10s), "E/A-Fehler 105.");
    EXPECT_TRUE(Answers(form, 1s)) << "the window is stuck in a click";
    std::cout << "both boxes after "
              << std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - start)
                     .count()
              << " ms" << (console.OnTerminal() ? " (on a terminal)" : " (own console)") << "\n";

    EXPECT_TRUE(registry.ValueNames(kTableProperties).empty());
    if (!console.OnTerminal()) {
        // terminal_test.py reads the terminal itself.
        EXPECT_EQ(console.ScreenText().find_first_not_of(L' '), std::wstring::npos);
    }
    PostMessageA(form, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WatchUntilExit(10s), 0u);
}

TEST(StandardStreamsTest, FilesGivenAsStandardInputAndOutputAreUsed) {
    TestRegistry registry;
    registry.CreateKey(kTableProperties);
    const TempFolder folder;
    const std::string inputName = folder / "stdin.twr";
    const std::string outputName = folder / "stdout.twr";
    tw::test::WriteFileBytes(inputName,
                             Line({"0", "Titel", "1", "1", "Titel", "30", "Arial", "10"}) +
                                 Line({"1", "Serie", "0", "0", "Serie", "20", "Arial", "8"}));
    {
        const InheritableHandle input(OpenInheritable(inputName, false));
        const InheritableHandle output(OpenInheritable(outputName, true));
        ChildProgram program("", StandardHandles{input.Get(), output.Get(), nullptr});
        const HWND form = program.Form();
        ASSERT_NE(form, nullptr);

        EXPECT_TRUE(ClickAndWait(form, kBitBtn1)) << "the load did not end";
        EXPECT_EQ(registry.ValueNames(kTableProperties), (std::vector<std::string>{"0", "1"}));
        EXPECT_EQ(registry.GetString(kSettings + "Table\\Serie", "ColWidth"), "20");

        EXPECT_TRUE(ClickAndWait(form, kBitBtn2)) << "the save did not end";
        const std::vector<std::string>& seen = program.WindowsSeen();
        EXPECT_EQ(std::count(seen.begin(), seen.end(), "#32770"), 0) << "an error box was shown";
        PostMessageA(form, WM_CLOSE, 0, 0);
        EXPECT_EQ(program.WatchUntilExit(10s), 0u);
    }
    const std::vector<std::string> lines = tw::test::Lines(tw::test::ReadFileBytes(outputName));
    ASSERT_EQ(lines.size(), 38u);
    EXPECT_EQ(lines[0], Line({"0", "Titel", "1", "1", "Titel", "30", "Arial", "10"}));
    EXPECT_EQ(lines[37], Line({"37", "", "", "0", "", "2", "Comic Sans MS", "8"}));
}

// Started from a console without any standard stream, as cmd starts a program with a
// window, the command line attaches to that console: its message appears there, in the
// console's characters.
TEST(StandardStreamsTest, CommandLineWithoutStreamsWritesToTheConsoleItWasStartedFrom) {
    const TestConsole console;
    if (console.OnTerminal()) {
        GTEST_SKIP() << "reads the console's screen, which a terminal does not keep";
    }
    ChildProgram program("/load \"Z:\\fehlt\\layout.twr\"", StandardHandles{});
    EXPECT_EQ(program.WatchUntilExit(10s), 1u);
    EXPECT_TRUE(program.WindowsSeen().empty());
    EXPECT_NE(console.ScreenText().find(L"Ung\u00FCltiger Dateiname."), std::wstring::npos);
}

// The file layer's answer to "is this a console?", by which standard input typed by hand
// is read in pieces small enough for Windows 7's console: yes for a console's handles,
// no for a pipe.
TEST(StandardStreamsTest, TheFileLayerTellsAConsoleFromAPipe) {
    const TestConsole console;
    EXPECT_TRUE(platform::IsConsole(platform::FileHandle::Borrowing(
        reinterpret_cast<platform::FileHandle::Native>(console.Input()))));
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
    const auto pipe =
        platform::FileHandle::Owning(reinterpret_cast<platform::FileHandle::Native>(read));
    CloseHandle(write);
    EXPECT_FALSE(platform::IsConsole(pipe));
}

}  // namespace
}  // namespace tw::app::test
