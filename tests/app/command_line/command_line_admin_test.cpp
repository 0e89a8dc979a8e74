// What an administrator's script meets: /type Alle over a folder of the three files, /once,
// /create, /log written by many programs at once and a log that cannot be written.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app_test_support.h"
#include "child_program.h"
#include "scoped_environment.h"
#include "sha256.h"
#include "table_layout_fixture.h"
#include "temp_folder.h"
#include "test_registry.h"

namespace tw::app::test {
namespace {

using namespace std::chrono_literals;
using tw::test::ReadFileBytes;
using tw::test::TempFolder;
using tw::test::TestRegistry;

// Each line of a text ended by CR LF, without it.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end = text.find("\r\n"); end != std::string::npos;
         end = text.find("\r\n", at)) {
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    EXPECT_EQ(at, text.size()) << "a last line without CR LF";
    return lines;
}

std::vector<std::string> FieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) {
        fields.push_back(field);
    }
    if (!line.empty() && line.back() == '\t') {
        fields.emplace_back();
    }
    return fields;
}

class AdminTest : public ::testing::Test {
  protected:
    AdminTest() { tw::test::StoreTableLayout(registry_); }

    // The undo records the runs kept, by name.
    std::vector<std::string> Records() const {
        const std::filesystem::path folder = appData_.Path() / "TW-ReportDef-Saver" / "Sicherungen";
        return std::filesystem::exists(folder) ? tw::test::FolderEntries(folder)
                                               : std::vector<std::string>{};
    }

    TestRegistry registry_;
    TempFolder folder_;
    TempFolder appData_;
    ScopedEnvironmentVariable environment_{"LOCALAPPDATA", appData_.Path().string()};
};

TEST_F(AdminTest, AllTypesSaveEachIntoItsFileAndCompareThoseThereAre) {
    const std::string folder = folder_.Path().string();
    CommandLineRun run = RunCommandLine({"/save " + Quoted(folder) + " /type Alle"});
    EXPECT_EQ(run.exitCode, 0u) << run.error;
    EXPECT_EQ(run.output, "");
    // Three saves, and the warning of the two types not set up here.
    EXPECT_EQ(LinesOf(run.error).size(), 5u) << run.error;
    EXPECT_EQ(ReadFileBytes(folder_ / "Tabelle.twr"), SavedLayout("Tabelle"));
    EXPECT_EQ(ReadFileBytes(folder_ / "Liste.twr"), SavedLayout("Liste"));
    EXPECT_EQ(ReadFileBytes(folder_ / "Einzel-Comic.twr"), SavedLayout("Einzel-Comic"));

    // The table's own file, once loaded, changes nothing; the list's is missing; the single
    // comic has no properties key, so its load would fail: the worst, 1, is the exit code.
    ASSERT_EQ(RunCommandLine({"/load " + Quoted(folder_ / "Tabelle.twr") + " /q"}).exitCode, 0u);
    std::filesystem::remove(folder_ / "Liste.twr");
    // A folder named with its closing backslash (doubled before the closing quote).
    run = RunCommandLine({"/compare " + Quoted(folder + "\\\\") + " /type all"});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.output, "Report-Typ Tabelle:\r\nReport-Typ Einzel-Comic:\r\n");
    EXPECT_EQ(run.error, "Verglichen: " + Quoted(folder_ / "Tabelle.twr") +
                             " -> Report-Typ Tabelle, keine \xC4nderung.\r\n"
                             "Report-Typ Liste \xFC"
                             "bersprungen: " +
                             Quoted(folder_ / "Liste.twr") +
                             " nicht gefunden.\r\n"
                             "Konnte Daten f\xFCr '0' nicht setzen.\r\n");

    // Changes in one type and none in the other: 3.
    registry_.SetString(tw::test::kSettings + "Comic\\Properties", "0", "x-0");
    std::filesystem::remove(folder_ / "Einzel-Comic.twr");
    tw::test::WriteFileBytes(folder_ / "Einzel-Comic.twr", SavedLayout("Tabelle"));
    EXPECT_EQ(RunCommandLine({"/compare " + Quoted(folder) + " /type Alle /q"}).exitCode, 3u);
}

TEST_F(AdminTest, AllTypesWithoutAnyFileOrWithUndoOrAStreamAreRefused) {
    const std::string folder = folder_.Path().string();
    CommandLineRun run = RunCommandLine({"/load " + Quoted(folder) + " /type Alle"});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_NE(run.error.find("Im Ordner " + Quoted(folder) +
                             " fehlen Tabelle.twr, Liste.twr und Einzel-Comic.twr.\r\n"),
              std::string::npos)
        << run.error;
    EXPECT_EQ(RunCommandLine({"/undo /type Alle"}).exitCode, 2u);
    EXPECT_EQ(RunCommandLine({"/save \"\" /type Alle"}).exitCode, 2u);
    EXPECT_EQ(tw::test::FolderEntries(folder_.Path()), std::vector<std::string>{});
}

// /once: the first run applies the file and keeps its digest; a later run with the same
// content leaves the user's own changes alone; a new content is applied once again; a
// failed run keeps nothing.
TEST_F(AdminTest, OnceAppliesEachContentOnceAndLeavesTheUsersChangesAlone) {
    const std::string standard = folder_ / "standard.twr";
    tw::test::WriteFileBytes(standard, SavedLayout("Liste"));
    const std::string once = "/load " + Quoted(standard) + " /once";

    CommandLineRun run = RunCommandLine({once});
    EXPECT_EQ(run.exitCode, 0u) << run.error;
    EXPECT_EQ(run.error.rfind("Geladen: ", 0), 0u) << run.error;
    EXPECT_EQ(registry_.GetString("Software\\TW-ReportDef-Saver\\Einmal", "Tabelle"),
              Sha256Hex(ReadFileBytes(standard)));

    // The user changes the layout; the next logon's run leaves it so.
    registry_.SetString(tw::test::kTableProperties, "0", "Eigenes-1");
    const std::vector<std::string> records = Records();
    EXPECT_EQ(records.size(), 1u);
    const tw::test::RegistryDump before = registry_.DumpAll();
    run = RunCommandLine({once});
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.error,
              "\xDC"
              "bersprungen: " +
                  Quoted(standard) + " -> Report-Typ Tabelle, schon angewendet.\r\n");
    EXPECT_EQ(tw::test::Differences(before, registry_.DumpAll()), std::vector<std::string>{});
    EXPECT_EQ(Records(), records);  // not even an undo record
    EXPECT_EQ(RunCommandLine({once + " /q"}).error, "");

    // A new standard is applied once again.
    tw::test::WriteFileBytes(standard, SavedLayout("Einzel-Comic"));
    run = RunCommandLine({once});
    EXPECT_EQ(run.exitCode, 0u) << run.error;
    EXPECT_EQ(run.error.rfind("Geladen: ", 0), 0u) << run.error;
    EXPECT_NE(registry_.GetString(tw::test::kTableProperties, "0"), "Eigenes-1");

    // Another file (a Ctrl-Z behind the same lines) whose layout the table holds already:
    // the load changes nothing, and its content is kept as applied all the same.
    const std::string same = folder_ / "same.twr";
    tw::test::WriteFileBytes(same, SavedLayout("Tabelle") + "\x1A");
    run = RunCommandLine({"/load " + Quoted(same) + " /once"});
    EXPECT_EQ(run.error,
              "Geladen: " + Quoted(same) + " -> Report-Typ Tabelle, keine \xC4nderung.\r\n");
    EXPECT_EQ(registry_.GetString("Software\\TW-ReportDef-Saver\\Einmal", "Tabelle"),
              Sha256Hex(ReadFileBytes(same)));
    EXPECT_NE(RunCommandLine({"/load " + Quoted(same) + " /once"}).error.find("schon angewendet"),
              std::string::npos);

    // The list report has no properties key: the load fails, and nothing is kept for it;
    // with /create it is made and the load goes on.
    run = RunCommandLine({once + " /type Liste"});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.error, "Konnte Daten f\xFCr '0' nicht setzen.\r\n");
    EXPECT_EQ(registry_.GetString("Software\\TW-ReportDef-Saver\\Einmal", "Liste"), std::nullopt);
    run = RunCommandLine({once + " /type Liste /create"});
    EXPECT_EQ(run.exitCode, 0u) << run.error;
    EXPECT_EQ(registry_.GetString("Software\\TW-ReportDef-Saver\\Einmal", "Liste"),
              Sha256Hex(ReadFileBytes(standard)));
}

// /create for a user whose host never made the list report's key: the comparison tells
// the keys the load would make, the load makes them, and its undo removes them again
// from the report type's key down; the keys above stay. With /type Alle each type keeps
// its own record, so an undo takes back one type alone.
TEST_F(AdminTest, CreateMakesTheMissingKeyAndItsUndoRemovesIt) {
    const std::string folder = folder_.Path().string();
    ASSERT_EQ(RunCommandLine({"/save " + Quoted(folder) + " /type Alle /q"}).exitCode, 0u);
    const std::string list = folder_ / "Liste.twr";
    const std::string listKey = tw::test::kSettings + "List";
    ASSERT_FALSE(registry_.KeyExists(listKey));

    CommandLineRun run = RunCommandLine({"/compare " + Quoted(list) + " /type Liste /create"});
    EXPECT_EQ(run.exitCode, 3u) << run.error;
    EXPECT_EQ(run.output.rfind("Schl\xFCssel \"\": neu\r\nSchl\xFCssel \"Properties\": neu\r\n", 0),
              0u)
        << run.output;
    EXPECT_FALSE(registry_.KeyExists(listKey));
    EXPECT_EQ(RunCommandLine({"/compare " + Quoted(list) + " /type Liste"}).exitCode, 1u);

    // All three with /create: the table holds its layout, the others are made.
    const tw::test::RegistryDump before = registry_.DumpAll();
    run = RunCommandLine({"/load " + Quoted(folder) + " /type Alle /create /q"});
    EXPECT_EQ(run.exitCode, 0u) << run.error;
    EXPECT_EQ(Records().size(), 3u);  // one record each
    EXPECT_EQ(RunCommandLine({"/compare " + Quoted(folder) + " /type Alle /q"}).exitCode, 0u);

    ASSERT_EQ(RunCommandLine({"/undo /type Liste /q"}).exitCode, 0u);
    EXPECT_FALSE(registry_.KeyExists(listKey));
    EXPECT_TRUE(registry_.KeyExists(tw::test::kSettings + "Comic\\Properties"));
    ASSERT_EQ(RunCommandLine({"/undo /type Einzel-Comic /q"}).exitCode, 0u);
    ASSERT_EQ(RunCommandLine({"/undo /type Tabelle /q"}).exitCode, 0u);
    EXPECT_EQ(tw::test::Differences(before, registry_.DumpAll()), std::vector<std::string>{});
}

TEST_F(AdminTest, FourProgramsLoggingAtOnceLeaveEveryLineWhole) {
    const std::string layout = folder_ / "standard.twr";
    tw::test::WriteFileBytes(layout, SavedLayout("Liste"));  // changes the table's fonts
    const std::string log = folder_ / "Protokoll mit Leerzeichen.txt";
    constexpr int kPrograms = 4;
    constexpr int kRounds = 5;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::unique_ptr<ChildProgram>> programs;
        for (int i = 0; i < kPrograms; ++i) {
            programs.push_back(std::make_unique<ChildProgram>(
                "/compare " + Quoted(layout) + " /q /log " + Quoted(log), StandardHandles{}));
        }
        for (const auto& program : programs) {
            EXPECT_EQ(program->WatchUntilExit(60s), 3u);
        }
    }
    const std::vector<std::string> lines = LinesOf(ReadFileBytes(log));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kPrograms * kRounds));
    for (const std::string& line : lines) {
        const std::vector<std::string> fields = FieldsOf(line);
        ASSERT_EQ(fields.size(), 9u) << line;
        EXPECT_EQ(fields[0].size(), 25u) << fields[0];  // 2026-03-04T09:05:07+01:00
        EXPECT_EQ(fields[0][10], 'T');
        EXPECT_FALSE(fields[1].empty());  // the computer
        EXPECT_FALSE(fields[2].empty());  // the user
        EXPECT_EQ(fields[3], "/compare");
        EXPECT_EQ(fields[4], "Tabelle");
        EXPECT_EQ(fields[5], layout);
        EXPECT_EQ(fields[6], "3");
        EXPECT_NE(fields[7], "0");
        EXPECT_EQ(fields[8], "Verglichen: " + Quoted(layout) + " -> Report-Typ Tabelle, " +
                                 fields[7] + " \xC4nderungen.");
    }
}

// With /type Alle the log has a line for every type in its order, a skipped one too: its
// exit field "-", no changes, and the line it showed.
TEST_F(AdminTest, AllTypesLogALineForEveryTypeASkippedOneToo) {
    const std::string folder = folder_.Path().string();
    ASSERT_EQ(RunCommandLine({"/save " + Quoted(folder) + " /type Alle /q"}).exitCode, 0u);
    ASSERT_EQ(RunCommandLine({"/load " + Quoted(folder_ / "Tabelle.twr") + " /q"}).exitCode, 0u);
    std::filesystem::remove(folder_ / "Liste.twr");
    const std::string log = folder_ / "protokoll.txt";
    const CommandLineRun run =
        RunCommandLine({"/compare " + Quoted(folder) + " /type Alle /q /log " + Quoted(log)});
    EXPECT_EQ(run.exitCode, 1u);  // the single comic has no properties key
    const std::vector<std::string> lines = LinesOf(ReadFileBytes(log));
    ASSERT_EQ(lines.size(), 3u) << ReadFileBytes(log);
    const std::vector<std::vector<std::string>> expected = {
        {"/compare", "Tabelle", folder_ / "Tabelle.twr", "0", "0",
         "Verglichen: " + Quoted(folder_ / "Tabelle.twr") +
             " -> Report-Typ Tabelle, keine "
             "\xC4nderung."},
        {"/compare", "Liste", folder_ / "Liste.twr", "-", "",
         "Report-Typ Liste \xFC"
         "bersprungen: " +
             Quoted(folder_ / "Liste.twr") + " nicht gefunden."},
        {"/compare", "Einzel-Comic", folder_ / "Einzel-Comic.twr", "1", "",
         "Konnte Daten f\xFCr '0' nicht setzen."},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::vector<std::string> fields = FieldsOf(lines[i]);
        ASSERT_EQ(fields.size(), 9u) << lines[i];
        EXPECT_EQ(std::vector<std::string>(fields.begin() + 3, fields.end()), expected[i]);
    }
}

// A log that cannot be written is a warning: the run itself went as it went.
TEST_F(AdminTest, ALogThatCannotBeWrittenWarnsAndKeepsTheExitCode) {
    const std::string missing = folder_ / "fehlt\\log.txt";
    CommandLineRun run = RunCommandLine({"/save \"\" /q /log " + Quoted(missing)});
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.error, "Warnung: Protokoll " + Quoted(missing) +
                             " nicht geschrieben: Ung\xFCltiger Dateiname.\r\n");

    // Another writer holds it past the 5 seconds a writer waits.
    const std::string held = folder_ / "log.txt";
    const HANDLE holder = CreateFileA(held.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const auto start = std::chrono::steady_clock::now();
    run = RunCommandLine({"/compare " + Quoted(folder_ / "fehlt.twr") + " /log " + Quoted(held)});
    const auto waited = std::chrono::steady_clock::now() - start;
    CloseHandle(holder);
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.error, "Datei nicht gefunden.\r\nWarnung: Protokoll " + Quoted(held) +
                             " nicht geschrieben: E/A-Fehler 32.\r\n");
    EXPECT_GE(waited, 5s);
    EXPECT_EQ(ReadFileBytes(held), "");

    // A call with a mistake is logged too: no action, type or file, exit code 2.
    run = RunCommandLine({"/save x /type Foo /log " + Quoted(held)});
    EXPECT_EQ(run.exitCode, 2u);
    const std::vector<std::string> fields = FieldsOf(LinesOf(ReadFileBytes(held)).at(0));
    ASSERT_EQ(fields.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(fields.begin() + 3, fields.end() - 1),
              (std::vector<std::string>{"", "", "", "2", ""}));
    EXPECT_EQ(fields[8].rfind("Unbekannter Report-Typ \"Foo\"", 0), 0u) << fields[8];
}

}  // namespace
}  // namespace tw::app::test
