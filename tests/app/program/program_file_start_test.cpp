// The program started with the name of one file, as Explorer starts it (Open with, a file
// dragged onto its icon, an association): its window opens with that name in File-Name
// and changes nothing until the user clicks; a name the ANSI code page cannot hold comes
// in its short form. Its start loads no shell32, which only a drop needs.
#include <gtest/gtest.h>
#include <windows.h>
// After <windows.h>, which it needs.
#include <tlhelp32.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "child_program.h"
#include "form_layout.h"
#include "line_helpers.h"
#include "scoped_environment.h"
#include "table_layout_fixture.h"
#include "temp_folder.h"
#include "test_registry.h"

namespace tw::app::test {
namespace {

// The text of a control of another process: WM_GETTEXT, which the system carries across.
std::string ControlText(HWND control) {
    char text[1024] = {};
    SendMessageA(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

// Whether the process has loaded `module` ("shell32.dll"), in any case.
bool HasModule(DWORD process, const std::string& module) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, process);
    if (snapshot == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "no list of modules: " << GetLastError();
        return false;
    }
    bool found = false;
    MODULEENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Module32First(snapshot, &entry); more; more = Module32Next(snapshot, &entry)) {
        found = found || lstrcmpiA(entry.szModule, module.c_str()) == 0;
    }
    CloseHandle(snapshot);
    return found;
}

class ProgramFileStartTest : public ::testing::Test {
  protected:
    ProgramFileStartTest() { tw::test::StoreTableLayout(registry_); }

    // The program started with `arguments`, its window up; its File-Name.
    std::string OpenedName(ChildProgram& program) {
        const HWND form = program.Form();
        if (form == nullptr) {
            ADD_FAILURE() << "no window";
            return {};
        }
        return ControlText(GetDlgItem(form, kEdit1));
    }

    void Close(ChildProgram& program) {
        PostMessageA(program.Form(), WM_CLOSE, 0, 0);
        EXPECT_EQ(program.WatchUntilExit(std::chrono::seconds(10)), 0u);
    }

    tw::test::TestRegistry registry_;
    tw::test::TempFolder folder_;
    tw::test::TempFolder appData_;
    ScopedEnvironmentVariable appDataVariable_{"LOCALAPPDATA", appData_.Path().string()};
};

TEST_F(ProgramFileStartTest, AFileNamedAloneOpensTheWindowWithItsNameAndChangesNothing) {
    const std::string file = folder_ / "Vorlage mit Leerzeichen.twr";
    tw::test::WriteFileBytes(file,
                             tw::test::Line({"0", "Neu", "1", "1", "Neu", "9", "Arial", "8"}));
    const tw::test::RegistryDump before = registry_.DumpAll();

    ChildProgram program(Quoted(file), StandardHandles{});
    EXPECT_EQ(OpenedName(program), file);
    EXPECT_FALSE(HasModule(program.ProcessId(), "shell32.dll"))
        << "shell32 is loaded at the first drop, not at start-up";
    EXPECT_EQ(tw::test::Differences(before, registry_.DumpAll()), std::vector<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(appData_.Path() / "TW-ReportDef-Saver"));
    Close(program);
}

TEST_F(ProgramFileStartTest, ANameTheCodePageCannotHoldComesInItsShortForm) {
    const std::filesystem::path wide = folder_.Path() / L"\u0141ukasz-Vorlage.twr";
    WriteWideNamedFile(wide, "Inhalt");

    ChildProgram program(WideFromAnsi(kProgramPath), L"\"" + wide.wstring() + L"\"",
                         StandardHandles{});
    const std::string opened = OpenedName(program);
    EXPECT_NE(opened.find('~'), std::string::npos) << opened << " is no short name";
    EXPECT_EQ(tw::test::ReadFileBytes(opened), "Inhalt") << opened;
    Close(program);
}

}  // namespace
}  // namespace tw::app::test
