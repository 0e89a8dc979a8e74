// What a load writes is what Wine's own registry tools see, and what they import a
// save reads: `reg export` and `reg query` in the same prefix after a load, and
// `reg import` of the sample layout before a save.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "line_helpers.h"
#include "report_transfer.h"
#include "table_layout_fixture.h"
#include "temp_folder.h"
#include "test_registry.h"

namespace tw {
namespace {

using test::kTableKey;
using test::kTableProperties;
using test::Line;

const std::string kSource = TW_SOURCE_DIR;

// Runs `commandLine` (a program of the prefix, such as reg.exe) to its end, its
// standard output into `output` where one is named. Returns its exit code.
DWORD RunTool(std::string commandLine, const std::string& output = "") {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE out = INVALID_HANDLE_VALUE;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (!output.empty()) {
        out = CreateFileA(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = out;
        startup.hStdError = out;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    }
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process);
    if (out != INVALID_HANDLE_VALUE) {
        CloseHandle(out);
    }
    if (!started) {
        ADD_FAILURE() << "cannot start " << commandLine << ": " << GetLastError();
        return 1;
    }
    WaitForSingleObject(process.hProcess, 30000);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

// A UTF-16 file (as `reg export` writes it) in Windows-1252, without its byte-order mark.
std::string Windows1252Of(const std::string& utf16) {
    const auto* wide = reinterpret_cast<const wchar_t*>(utf16.data());
    int length = static_cast<int>(utf16.size() / 2);
    if (length > 0 && wide[0] == 0xFEFF) {
        ++wide;
        --length;
    }
    std::string text(static_cast<std::size_t>(length) * 2, '\0');
    text.resize(static_cast<std::size_t>(WideCharToMultiByte(
        1252, 0, wide, length, text.data(), static_cast<int>(text.size()), nullptr, nullptr)));
    return text;
}

// A string value's line as a .reg file shows it: quotes and backslashes escaped.
std::string RegLine(const std::string& name, const std::string& text) {
    auto escaped = [](const std::string& raw) {
        std::string out;
        for (const char c : raw) {
            out += (c == '"' || c == '\\') ? std::string{'\\', c} : std::string(1, c);
        }
        return out;
    };
    return "\"" + escaped(name) + "\"=\"" + escaped(text) + "\"";
}

class WineToolsTest : public ::testing::Test {
  protected:
    test::TestRegistry registry;
    test::TempFolder folder;
    ReportTransfer transfer{registry.Store()};
};

TEST_F(WineToolsTest, RegExportAndQueryShowWhatTheLoadWrote) {
    registry.CreateKey(kTableProperties);
    const std::string caption =
        "Gr\xF6\xDF"
        "e \"\x80\" \\ \xDC";
    const std::string file = folder / "layout.twr";
    test::WriteFileBytes(file, Line({"0",
                                     "\xDC"
                                     "bersetzer",
                                     "1", "1", caption, "30", "Times New Roman", "10"}));
    transfer.Load(file, ReportType::Table);

    const std::string exported = folder / "export.reg";
    ASSERT_EQ(RunTool("reg.exe export \"HKCU\\" + kTableKey +
                      "\xDC"
                      "bersetzer\" " +
                      exported + " /y"),
              0u);
    const std::string text = Windows1252Of(test::ReadFileBytes(exported));
    for (const std::string& line :
         {RegLine("Bold", "1"), RegLine("Caption", caption), RegLine("ColWidth", "30"),
          RegLine("Font", "Times New Roman"), RegLine("FontSize", "10")}) {
        EXPECT_NE(text.find(line + "\r\n"), std::string::npos) << line << "\nin\n" << text;
    }

    const std::string queried = folder / "query.txt";
    ASSERT_EQ(RunTool("reg.exe query \"HKCU\\" + kTableProperties + "\" /v 0", queried), 0u);
    const std::string shown = test::ReadFileBytes(queried);
    EXPECT_NE(shown.find("REG_SZ"), std::string::npos) << shown;
    EXPECT_NE(shown.find("bersetzer-1"), std::string::npos) << shown;
}

TEST_F(WineToolsTest, LayoutImportedByRegImportSavesToTheSampleFile) {
    const std::string sample = "Z:" + kSource + "/examples/sample-table-layout.reg";
    ASSERT_EQ(RunTool("reg.exe import " + sample), 0u);
    const std::string target = folder / "tabelle.twr";
    transfer.Save(target, ReportType::Table);
    EXPECT_EQ(test::ReadFileBytes(target),
              test::ReadFileBytes("Z:" + kSource + "/examples/sample-table.twr"));
}

}  // namespace
}  // namespace tw
