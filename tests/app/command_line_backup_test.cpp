// The program's command line keeps a backup before every load: /load writes one (and
// writes nothing where it cannot), /nobackup goes without, /undo loads the newest back,
// and without APPDATA the backups go to the shell's application-data folder. Each test
// points APPDATA at a scratch folder of its own, which the program inherits.
#include <gtest/gtest.h>
#include <windows.h>
// After <windows.h>, which it needs.
#include <shlobj.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "child_program.h"
#include "line_helpers.h"
#include "registry_store.h"
#include "report_backup.h"
#include "report_transfer.h"
#include "scoped_environment.h"
#include "table_layout_fixture.h"
#include "temp_folder.h"
#include "test_registry.h"

namespace tw::app::test {
namespace {

using tw::test::kSettings;
using tw::test::Line;
using tw::test::ReadFileBytes;
using tw::test::TempFolder;
using tw::test::TestRegistry;

std::string BackupFolderBelow(const std::string& appData) {
    return appData + "\\TW-ReportDef-Saver\\Sicherungen";
}

// The backups of the table report in `folder`, by name (oldest first within a second
// only up to _9, which these tests never reach).
std::vector<std::string> TableBackups(const std::string& folder) {
    std::vector<std::string> backups;
    if (!std::filesystem::exists(folder)) {
        return backups;
    }
    for (const std::string& name : tw::test::FolderEntries(folder)) {
        if (ParseBackupFileName(name, ReportType::Table)) {
            backups.push_back(name);
        }
    }
    return backups;
}

const std::string kTwoLines = Line({"0", "Neu", "1", "1", "Neu", "9", "Arial", "8"}) +
                              Line({"1", "Titel", "0", "0", "Titel", "5", "Arial", "10"});

class CommandLineBackupTest : public ::testing::Test {
  protected:
    CommandLineBackupTest() {
        tw::test::StoreTableLayout(registry_);
        tw::test::WriteFileBytes(file_, kTwoLines);
    }

    // What Speichern of the table report writes now.
    std::string Layout() {
        const std::string saved = folder_ / "gespeichert.twr";
        ReportTransfer(registry_.Store()).Save(saved, ReportType::Table);
        return ReadFileBytes(saved);
    }
    std::string BackupFolder() const { return BackupFolderBelow(appData_.Path().string()); }

    TestRegistry registry_;
    TempFolder folder_;
    TempFolder appData_;
    ScopedEnvironmentVariable environment_{"APPDATA", appData_.Path().string()};
    std::string file_ = folder_ / "zwei.twr";
};

TEST_F(CommandLineBackupTest, LoadKeepsTheLayoutItReplacesAndUndoTwiceReturns) {
    const std::string before = Layout();
    CommandLineRun run = RunCommandLine({"/load " + Quoted(file_) + " /q"});
    ASSERT_EQ(run.exitCode, 0u) << run.error;
    const std::vector<std::string> first = TableBackups(BackupFolder());
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(ReadFileBytes(BackupFolder() + "\\" + first[0]), before);
    const std::string loaded = Layout();
    ASSERT_NE(loaded, before);

    run = RunCommandLine({"/undo"});
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.error,
              "Zur\xFC"
              "ckgeholt: " +
                  Quoted(BackupFolder() + "\\" + first[0]) +
                  " -> Report-Typ Tabelle, 38 Zeilen.\r\n");
    EXPECT_EQ(Layout(), before);

    // The second takes the backup that the first one took of the loaded layout.
    run = RunCommandLine({"/undo /type Tabelle /q"});
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(Layout(), loaded);
    EXPECT_EQ(TableBackups(BackupFolder()).size(), 3u);
}

TEST_F(CommandLineBackupTest, NoBackupNoLoadUnlessNobackupSaysSo) {
    const std::string missing = appData_ / "fehlt";
    const ScopedEnvironmentVariable nowhere("APPDATA", missing);
    const tw::test::RegistryDump before = registry_.DumpAll();
    const std::string refusal = "Ordner f\xFCr Sicherungen " +
                                Quoted(missing + "\\TW-ReportDef-Saver") +
                                ": Ung\xFCltiger Dateiname. Nichts geladen; ohne Sicherung laden "
                                "mit /nobackup.\r\n";
    CommandLineRun run = RunCommandLine({"/load " + Quoted(file_)});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.error, refusal);
    EXPECT_EQ(tw::test::Differences(before, registry_.DumpAll()), std::vector<std::string>{});
    run = RunCommandLine({"/undo"});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.error, "Keine Sicherung f\xFCr Report-Typ Tabelle.\r\n");

    run = RunCommandLine({"/load " + Quoted(file_) + " /nobackup"});
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.error, "Geladen: " + Quoted(file_) + " -> Report-Typ Tabelle, 2 Zeilen.\r\n");
    EXPECT_EQ(registry_.GetString(tw::test::kTableProperties, "0"), "Neu-1");
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// What Speichern cannot write, no backup holds; so nothing is loaded either.
TEST_F(CommandLineBackupTest, ALayoutThatCannotBeSavedIsNotReplaced) {
    registry_.SetRaw(tw::test::kTableKey + "Titel", "Bold", kRegDword, std::string(4, '\1'));
    const CommandLineRun run = RunCommandLine({"/load " + Quoted(file_) + " /q"});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_TRUE(run.error.starts_with("Sicherung \"" + BackupFolder() + "\\Tabelle_")) << run.error;
    EXPECT_TRUE(
        run.error.ends_with(".twr\": Ung\xFCltiger Datentyp f\xFCr 'Bold'. Nichts geladen; "
                            "ohne Sicherung laden mit /nobackup.\r\n"))
        << run.error;
    EXPECT_EQ(registry_.GetString(tw::test::kTableProperties, "0"), "Nummer-1");
    EXPECT_EQ(TableBackups(BackupFolder()), std::vector<std::string>{});
}

TEST_F(CommandLineBackupTest, UndoWithoutABackupOfTheTypeSaysSo) {
    ASSERT_EQ(RunCommandLine({"/load " + Quoted(file_) + " /q"}).exitCode, 0u);  // the table's
    const CommandLineRun run = RunCommandLine({"/undo /type Liste"});
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.error, "Keine Sicherung f\xFCr Report-Typ Liste.\r\n");
}

// Without APPDATA the shell names the folder: shell32 is loaded then, at the first load.
TEST_F(CommandLineBackupTest, WithoutAppDataTheShellsFolderTakesTheBackups) {
    char roaming[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, roaming), S_OK);
    const std::string folder = BackupFolderBelow(roaming);
    const std::vector<std::string> before = TableBackups(folder);
    const std::string layout = Layout();

    const ScopedEnvironmentVariable noAppData("APPDATA", std::nullopt);
    const CommandLineRun run = RunCommandLine({"/load " + Quoted(file_) + " /q"});

    ASSERT_EQ(run.exitCode, 0u) << run.error;
    std::vector<std::string> added;
    for (const std::string& name : TableBackups(folder)) {
        if (std::find(before.begin(), before.end(), name) == before.end()) {
            added.push_back(name);
        }
    }
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(ReadFileBytes(folder + "\\" + added[0]), layout);
    EXPECT_EQ(TableBackups(BackupFolder()), std::vector<std::string>{});
}

}  // namespace
}  // namespace tw::app::test
