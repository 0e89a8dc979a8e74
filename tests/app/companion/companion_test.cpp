// TW-ReportDef-Saver.com, the console companion: started by cmd for the program's name
// without extension, by a test, and without arguments (a double-click).
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>

#include "app_test_support.h"
#include "child_program.h"
#include "scoped_environment.h"
#include "table_layout_fixture.h"
#include "temp_folder.h"
#include "test_registry.h"

namespace tw::app::test {
namespace {

using namespace std::chrono_literals;
using tw::test::TempFolder;
using tw::test::TestRegistry;

const std::string kCompanionPath = TW_COMPANION_PATH;

// The companion and the program under other names in a folder of the test's own: what
// cmd starts for a name without extension, and which program the companion then starts.
class CompanionTest : public ::testing::Test {
  protected:
    CompanionTest() { tw::test::StoreTableLayout(registry_); }

    std::string Place(const std::string& name, bool withProgram) {
        const std::string companion = folder_ / (name + ".com");
        EXPECT_TRUE(CopyFileA(kCompanionPath.c_str(), companion.c_str(), TRUE));
        if (withProgram) {
            const std::string program = folder_ / (name + ".exe");
            EXPECT_TRUE(CopyFileA(kProgramPath.c_str(), program.c_str(), TRUE));
        }
        return folder_ / name;
    }

    // `line` run by cmd /c, its streams in pipes.
    static CommandLineRun Cmd(const std::string& line) {
        CommandLineStart start;
        start.program = L"C:\\windows\\system32\\cmd.exe";
        start.wideArguments = WideFromAnsi("/c " + line);
        return RunCommandLine(start);
    }

    TestRegistry registry_;
    TempFolder folder_;
    TempFolder appData_;
    ScopedEnvironmentVariable environment_{"LOCALAPPDATA", appData_.Path().string()};
};

TEST_F(CompanionTest, CmdTakesTheCompanionWhichStartsTheProgramBesideItAndWaits) {
    const std::string probe = Place("Probe", true);
    // Standard output reaches cmd's pipe, and cmd /c ends with the program's exit code.
    CommandLineRun run = Cmd(probe + " /save \"\" /type Liste");
    EXPECT_EQ(run.exitCode, 0u) << run.error;
    EXPECT_EQ(run.output, SavedLayout("Liste"));
    EXPECT_EQ(run.error,
              "Nur Standardwerte gespeichert: Report-Typ Liste ist hier nicht eingerichtet.\r\n"
              "Gespeichert: Report-Typ Liste -> Standardausgabe, 38 Zeilen.\r\n");

    run = Cmd(probe + " /compare " + Quoted(folder_ / "fehlt.twr"));
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.error, "Datei nicht gefunden.\r\n");

    // In a batch file, %ERRORLEVEL% is the program's exit code.
    const std::string batch = folder_ / "probe.bat";
    tw::test::WriteFileBytes(batch,
                             "@echo off\r\n" + probe + " /x\r\necho Exit-Code %ERRORLEVEL%\r\n");
    run = Cmd(batch);
    EXPECT_EQ(run.output, "Exit-Code 2\r\n");
    EXPECT_EQ(run.error.rfind("Unbekannter Schalter \"/x\".\r\n", 0), 0u) << run.error;
}

TEST_F(CompanionTest, WithoutItsProgramTheCompanionSaysWhichFileItMissed) {
    const std::string lonely = Place("Einsam", false);
    const CommandLineRun run = Cmd(lonely + " /?");
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.error, "TW-ReportDef-Saver.com: Konnte \"" + lonely +
                             ".exe\" nicht starten.\r\nWindows-Fehler 2.\r\n");
}

// Everything behind the companion's name reaches the program as it was: the program
// answers exactly as when it is started with the same line itself. The line holds
// quotes, escapes, tabs and a character that the ANSI code page lacks.
TEST_F(CompanionTest, TheProgramGetsTheRestOfTheLineUnchanged) {
    const std::wstring lines[] = {
        L"/save a \"b c\"",           L"/save \"x\\\"y\" \t z",
        L"/load \"\u0141ukasz.twr\"", L"/type\t\"Lis\"te /compare \"\"\" /q",
        L"/compare a\\\\\"b c\"",
    };
    const std::wstring companion = WideFromAnsi(kCompanionPath);
    for (const std::wstring& line : lines) {
        CommandLineStart direct;
        direct.wideArguments = line;
        CommandLineStart throughCompanion = direct;
        throughCompanion.program = companion;
        const CommandLineRun expected = RunCommandLine(direct);
        const CommandLineRun run = RunCommandLine(throughCompanion);
        EXPECT_EQ(run.exitCode, expected.exitCode);
        EXPECT_EQ(run.error, expected.error);
        EXPECT_EQ(run.output, expected.output);
    }
}

// A double-click: the window opens and the companion ends at once, leaving no console.
TEST_F(CompanionTest, WithoutArgumentsItStartsTheWindowAndEndsAtOnce) {
    const auto start = std::chrono::steady_clock::now();
    ChildProgram companion(WideFromAnsi(kCompanionPath), L"", StandardHandles{});
    EXPECT_EQ(companion.WatchUntilExit(10s), 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    HWND window = nullptr;
    EXPECT_TRUE(WaitUntil([&window] {
        window = FindWindowA(nullptr, "TW Report-Format-Saver");
        return window != nullptr;
    }));
    if (window == nullptr) {
        return;
    }
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    const HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, processId);
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
    TerminateProcess(process, 99);  // where it did not close, it must not outlive the test
    CloseHandle(process);
}

}  // namespace
}  // namespace tw::app::test
