// The backups a load takes: their names and order, the folder, what a backup holds,
// keeping the newest 20, the load's hook that takes one, and where the folder comes
// from. Every backup goes to a scratch folder with a clock of the test's own.
#include "report_backup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "exception.h"
#include "folders.h"
#include "line_helpers.h"
#include "report_transfer.h"
#include "table_layout_fixture.h"
#include "temp_folder.h"
#include "test_registry.h"

namespace tw {
namespace {

using test::kTableProperties;
using test::Line;
using test::ReadFileBytes;
using test::TempFolder;
using test::TestRegistry;
using test::WriteFileBytes;

// ---------------------------------------------------------------------------------
// Names and their order.

const platform::LocalTime kMay1st{2024, 5, 1, 9, 5, 7};

// Number 1 is written without a suffix; from 2 on it follows the time as "_2", unpadded. Month,
// day and time are padded to two digits, so 9:05:07 gives "09-05-07".
TEST(BackupNameTest, NamesTheTypeAndTheLocalTimeAndANumberFrom2On) {
    EXPECT_EQ(BackupFileName(ReportType::Table, kMay1st, 1), "Tabelle_2024-05-01_09-05-07.twr");
    EXPECT_EQ(BackupFileName(ReportType::List, kMay1st, 2), "Liste_2024-05-01_09-05-07_2.twr");
    EXPECT_EQ(BackupFileName(ReportType::Comic, {2031, 12, 31, 23, 59, 59}, 10),
              "Einzel-Comic_2031-12-31_23-59-59_10.twr");
}

// The rows pin down how strict the parser is: upper and lower case count, "_1" and "_02" are
// refused because BackupFileName would not write them, and 18 digits are the most a number may
// have.
TEST(BackupNameTest, OnlyNamesOfThePatternForTheTypeAreBackups) {
    const struct {
        std::string name;
        ReportType type;
        std::optional<unsigned long long> number;  // none: not a backup of that type
    } cases[] = {
        {"Tabelle_2024-05-01_09-05-07.twr", ReportType::Table, 1},
        {"Tabelle_2024-05-01_09-05-07_2.twr", ReportType::Table, 2},
        {"Tabelle_2024-05-01_09-05-07_10.twr", ReportType::Table, 10},
        {"Einzel-Comic_2024-05-01_09-05-07_999999999999999999.twr", ReportType::Comic,
         999999999999999999ull},
        {"Liste_2024-05-01_09-05-07.twr", ReportType::Table, std::nullopt},
        {"Tabelle_2024-05-01_09-05-07.twr", ReportType::List, std::nullopt},
        {"tabelle_2024-05-01_09-05-07.twr", ReportType::Table, std::nullopt},
        {"Tabelle_2024-05-01_09-05-07.TWR", ReportType::Table, std::nullopt},
        {"Tabelle_2024-05-01_09-05-07_1.twr", ReportType::Table, std::nullopt},
        {"Tabelle_2024-05-01_09-05-07_02.twr", ReportType::Table, std::nullopt},
        {"Tabelle_2024-05-01_09-05-07_.twr", ReportType::Table, std::nullopt},
        {"Tabelle_2024-05-01_09-05-07_2x.twr", ReportType::Table, std::nullopt},
        {"Tabelle_2024-05-01_09-05-07_1000000000000000000.twr", ReportType::Table, std::nullopt},
        {"Tabelle_2024-5-01_09-05-07.twr", ReportType::Table, std::nullopt},
        {"Tabelle_2024-05-01 09-05-07.twr", ReportType::Table, std::nullopt},
        {"Tabelle_2024-05-01_09-05-07.twr.a1b2c3.tmp", ReportType::Table, std::nullopt},
        {"Tabelle_2024-05-01_09-05-07 (Kopie).twr", ReportType::Table, std::nullopt},
        {"Tabelle_.twr", ReportType::Table, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<BackupStamp> stamp = ParseBackupFileName(c.name, c.type);
        // This has to stop the test on a mismatch: past it, `c.number` is dereferenced whenever a
        // stamp came back.
        ASSERT_EQ(stamp.has_value(), c.number.has_value()) << c.name;
        if (stamp) {
            EXPECT_EQ(stamp->dateTime, "2024-05-01_09-05-07") << c.name;
            EXPECT_EQ(stamp->number, *c.number) << c.name;
        }
    }
}

TEST(BackupNameTest, NewestIsByDateAndTimeThenByTheNumberAsANumber) {
    // The high number with the earlier second shows that the number counts only between equal
    // times.
    const BackupStamp earlier{"2024-05-01_09-05-06", 99};
    const BackupStamp plain{"2024-05-01_09-05-07", 1};
    const BackupStamp second{"2024-05-01_09-05-07", 2};
    // As text "10" would sort before "2"; the test needs it after.
    const BackupStamp tenth{"2024-05-01_09-05-07", 10};
    const BackupStamp nextYear{"2025-01-01_00-00-00", 1};
    const std::vector<BackupStamp> oldestFirst = {earlier, plain, second, tenth, nextYear};
    for (std::size_t i = 0; i < oldestFirst.size(); ++i) {
        for (std::size_t j = 0; j < oldestFirst.size(); ++j) {
            // Each pair is tried both ways and each stamp against itself, so IsNewer has to be a
            // strict order: false for two equal stamps.
            EXPECT_EQ(IsNewer(oldestFirst[i], oldestFirst[j]), i > j) << i << " against " << j;
        }
    }
}

// ---------------------------------------------------------------------------------
// Where the folder comes from.

TEST(BackupFolderTest, AppDataFromTheEnvironmentElseTheShellAskedOnlyThen) {
    int shellAsked = 0;
    const auto shell = [&shellAsked](std::optional<std::string> folder) {
        return [&shellAsked, folder] {
            ++shellAsked;
            return folder;
        };
    };
    EXPECT_EQ(ApplicationDataFolder("C:\\Benutzer\\Roaming", shell("D:\\Shell")),
              "C:\\Benutzer\\Roaming");
    EXPECT_EQ(shellAsked, 0);
    EXPECT_EQ(ApplicationDataFolder(std::nullopt, shell("D:\\Shell")), "D:\\Shell");
    // An empty APPDATA counts as a missing one, so the shell is asked here too.
    EXPECT_EQ(ApplicationDataFolder("", shell("D:\\Shell")), "D:\\Shell");
    EXPECT_EQ(shellAsked, 2);
    for (const std::optional<std::string>& shellFolder :
         {std::optional<std::string>(), std::optional<std::string>("")}) {
        try {
            ApplicationDataFolder(std::nullopt, shell(shellFolder));
            // Without this line a call that returned normally would pass unnoticed, since the only
            // check of the message sits in the handler.
            ADD_FAILURE() << "no folder, yet no failure";
        } catch (const EBackupError& e) {
            EXPECT_EQ(e.Message(),
                      "Kein Ordner f\xFCr Sicherungen: APPDATA fehlt, und Windows nennt keinen "
                      "Ordner f\xFCr Anwendungsdaten");
        }
    }
}

// ---------------------------------------------------------------------------------
// Taking backups.

class ReportBackupTest : public ::testing::Test {
  protected:
    // The layout is stored in the body, after `backups_` is already built; the tests therefore
    // rely on a backup reading the registry when it is taken.
    ReportBackupTest() { test::StoreTableLayout(registry_); }

    // Both callables read the fixture's members when they are called. That is why a test can set
    // `now_` after `backups_` exists and still see the new time in the next name.
    BackupPlace Place() {
        return BackupPlace{[this] { return appData_.Path().string(); }, [this] { return now_; }};
    }
    // Only puts the path together. Whether the folder exists is up to Plant or a backup, and some
    // tests check that it does not.
    std::string BackupFolder() const {
        return platform::JoinPath(
            platform::JoinPath(appData_.Path().string(), "TW-ReportDef-Saver"), "Sicherungen");
    }
    std::string InBackupFolder(const std::string& leaf) const {
        return platform::JoinPath(BackupFolder(), leaf);
    }
    // Tests that compare with a vector or look at the front entry rely on the entries coming in
    // name order.
    std::vector<std::string> BackupFolderEntries() const {
        return test::FolderEntries(std::filesystem::path(BackupFolder()));
    }
    // Files as a user or an older backup left them.
    void Plant(const std::vector<std::string>& leaves) {
        // Does nothing when the folders are already there, so Plant can be called more than once
        // in a test.
        std::filesystem::create_directories(std::filesystem::path(BackupFolder()));
        for (const std::string& leaf : leaves) {
            // No real backup has this content, so a planted file that was overwritten can be told
            // from one left alone.
            WriteFileBytes(InBackupFolder(leaf), "alt");
        }
    }
    // Writes to `other_`, not to the backup folder, so taking a reference copy never adds to the
    // entries a test counts. Each call replaces the file of the one before.
    std::string Saved(ReportType type) {
        const std::string file = other_ / "gespeichert.twr";
        ReportTransfer(registry_.Store()).Save(file, type);
        return ReadFileBytes(file);
    }

    // The order of these members matters: the initialiser of `backups_` uses `registry_` directly
    // and the others through Place(), so it has to stay last.
    TestRegistry registry_;
    TempFolder appData_;
    TempFolder other_;
    // The clock stands still unless a test moves it, so several backups in one test fall in the
    // same second and have to be told apart by number.
    platform::LocalTime now_ = kMay1st;
    ReportBackups backups_{registry_.Store(), platform::SystemFiles(), Place()};
};

TEST_F(ReportBackupTest, HoldsWhatSpeichernWritesInFoldersMadeAsNeeded) {
    const std::string backup = backups_.Take(ReportType::Table);

    EXPECT_EQ(backup, InBackupFolder("Tabelle_2024-05-01_09-05-07.twr"));
    EXPECT_EQ(ReadFileBytes(backup), ReadFileBytes(test::FixturePath("table-layout.twr")));
    EXPECT_EQ(BackupFolderEntries(), std::vector<std::string>{"Tabelle_2024-05-01_09-05-07.twr"});
    // A report type without any slots comes back as 38 default entries.
    const std::string list = backups_.Take(ReportType::List);
    // Compared with a direct save of the same type, since the fixture file holds only the table
    // layout.
    EXPECT_EQ(ReadFileBytes(list), Saved(ReportType::List));
    EXPECT_EQ(test::Lines(ReadFileBytes(list)).size(), 38u);
}

TEST_F(ReportBackupTest, ATakenNameGetsTheNextNumber) {
    // Leaves a gap: number 2 is taken but the plain name is free. The first backup gets the plain
    // name, the next finds 1 and 2 taken and becomes "_3".
    Plant({"Tabelle_2024-05-01_09-05-07_2.twr"});
    EXPECT_EQ(backups_.Take(ReportType::Table), InBackupFolder("Tabelle_2024-05-01_09-05-07.twr"));
    EXPECT_EQ(backups_.Take(ReportType::Table),
              InBackupFolder("Tabelle_2024-05-01_09-05-07_3.twr"));
    EXPECT_EQ(backups_.Take(ReportType::Table),
              InBackupFolder("Tabelle_2024-05-01_09-05-07_4.twr"));
    EXPECT_EQ(ReadFileBytes(InBackupFolder("Tabelle_2024-05-01_09-05-07_2.twr")), "alt");
}

// 21 backups of one second and the new one: the two oldest go, which are the first two
// by number as a number ("_10" to "_19" would go before "_2" as text). Nothing that is
// not a backup of that type is touched.
TEST_F(ReportBackupTest, KeepsTheNewest20OfTheTypeAndRemovesNothingElse) {
    std::vector<std::string> planted = {"Tabelle_2024-05-01_09-05-07.twr"};
    for (int number = 2; number <= 21; ++number) {
        planted.push_back("Tabelle_2024-05-01_09-05-07_" + std::to_string(number) + ".twr");
    }
    // Most of these carry dates older than the planted backups, so a looser match on the name
    // would pick them for removal first.
    const std::vector<std::string> foreign = {
        "Liste_2020-01-01_00-00-00.twr",      "Tabelle_2024-05-01_09-05-07_1.twr",
        "Tabelle_2024-05-01_09-05-07_02.twr", "Tabelle_2000-01-01_00-00-00.twr.a1b2c3.tmp",
        "tabelle_2000-01-01_00-00-00.twr",    "Notizen.txt"};
    Plant(planted);
    Plant(foreign);
    // A folder whose name fits the pattern and is older than all the backups. It must neither be
    // removed nor count towards the 20; if it counted, one more file would go.
    std::filesystem::create_directory(
        std::filesystem::path(InBackupFolder("Tabelle_1999-01-01_00-00-00.twr")));

    EXPECT_EQ(backups_.Take(ReportType::Table),
              InBackupFolder("Tabelle_2024-05-01_09-05-07_22.twr"));

    // 21 planted and one new make 22 backups; keeping 20 drops the plain name and "_2", which
    // leaves "_3" to "_22".
    std::set<std::string> expected(foreign.begin(), foreign.end());
    expected.insert("Tabelle_1999-01-01_00-00-00.twr");
    for (int number = 3; number <= 22; ++number) {
        expected.insert("Tabelle_2024-05-01_09-05-07_" + std::to_string(number) + ".twr");
    }
    const std::vector<std::string> entries = BackupFolderEntries();
    EXPECT_EQ(std::set<std::string>(entries.begin(), entries.end()), expected);
}

// A clock put back names the new backup older than those before it; it stays all the same.
TEST_F(ReportBackupTest, TheNewBackupStaysWhateverTheClockSays) {
    std::vector<std::string> planted;
    // Seconds 10 to 29 give exactly 20 backups, so the new one is the 21st and one has to go.
    for (int second = 10; second < 30; ++second) {
        planted.push_back("Tabelle_2024-05-01_09-05-" + std::to_string(second) + ".twr");
    }
    Plant(planted);
    // A month before the planted files. Going by the stamp alone, the backup just taken would be
    // the oldest and the one removed.
    now_ = {2024, 4, 1, 12, 0, 0};

    const std::string backup = backups_.Take(ReportType::Table);

    const std::vector<std::string> entries = BackupFolderEntries();
    EXPECT_EQ(entries.size(), kBackupsKept);
    EXPECT_EQ(entries.front(), "Tabelle_2024-04-01_12-00-00.twr");
    EXPECT_EQ(entries[1], "Tabelle_2024-05-01_09-05-11.twr");  // the oldest before it went
    EXPECT_TRUE(test::FileExists(backup));
}

TEST_F(ReportBackupTest, NewestIsTheLastByNameOfThatType) {
    EXPECT_EQ(backups_.Newest(ReportType::Table), std::nullopt);  // no folder yet
    // Three of these are traps: "_99" belongs to an earlier second, the list of 2030 is another
    // type, and the table of 2030 ends in "_1", which is no backup name.
    Plant({"Tabelle_2024-05-01_09-05-07.twr", "Tabelle_2024-05-01_09-05-07_2.twr",
           "Tabelle_2024-05-01_09-05-07_10.twr", "Tabelle_2024-05-01_09-05-06_99.twr",
           "Liste_2030-01-01_00-00-00.twr", "Tabelle_2030-01-01_00-00-00_1.twr"});
    EXPECT_EQ(backups_.Newest(ReportType::Table),
              InBackupFolder("Tabelle_2024-05-01_09-05-07_10.twr"));
    EXPECT_EQ(backups_.Newest(ReportType::List), InBackupFolder("Liste_2030-01-01_00-00-00.twr"));
    // The folder exists now but holds nothing of this type; the answer is the same as with no
    // folder.
    EXPECT_EQ(backups_.Newest(ReportType::Comic), std::nullopt);
}

TEST_F(ReportBackupTest, AFailedBackupSaysWhyAndLeavesNothing) {
    // Returns the message so that it can be compared whole. Only EBackupError is caught: any other
    // exception type escapes and fails the test.
    const auto failure = [](ReportBackups& backups) {
        try {
            backups.Take(ReportType::Table);
        } catch (const EBackupError& e) {
            return e.Message();
        }
        return std::string("no failure");
    };
    // The application-data folder must exist; only the two below it are made.
    const std::string missing = (appData_ / "fehlt");
    ReportBackups nowhere(registry_.Store(), platform::SystemFiles(),
                          BackupPlace{[&] { return missing; }, [this] { return now_; }});
    // The message names the upper of the two folders, the first that could not be made because its
    // parent is missing.
    EXPECT_EQ(failure(nowhere), "Ordner f\xFCr Sicherungen \"" +
                                    platform::JoinPath(missing, "TW-ReportDef-Saver") +
                                    "\": Ung\xFCltiger Dateiname");
    EXPECT_FALSE(test::FileExists(missing));

    // What Speichern cannot write, no backup holds.
    registry_.SetRaw(test::kTableKey + "Titel", "Bold", kRegDword, std::string(4, '\1'));
    EXPECT_EQ(failure(backups_), "Sicherung \"" +
                                     InBackupFolder("Tabelle_2024-05-01_09-05-07.twr") +
                                     "\": Ung\xFCltiger Datentyp f\xFCr 'Bold'");
    // Neither a finished backup nor a temporary file may be left behind.
    EXPECT_EQ(BackupFolderEntries(), std::vector<std::string>{});

    // Quietly: the window's load goes on.
    backups_.TakeQuietly(ReportType::Table);
    // Here asking for the folder is what fails. The lambda needs its return type spelled out,
    // since a body that only throws would be deduced as returning void.
    ReportBackups noFolder(registry_.Store(), platform::SystemFiles(),
                           BackupPlace{[]() -> std::string { throw EBackupError("kein Ordner"); },
                                       [this] { return now_; }});
    noFolder.TakeQuietly(ReportType::Table);
    EXPECT_EQ(BackupFolderEntries(), std::vector<std::string>{});
}

// ---------------------------------------------------------------------------------
// The load's hook: a backup right before the first write, and /undo on top of it.

class BackupBeforeLoadTest : public ReportBackupTest {
  protected:
    // Loads `bytes` (none: no such file) with a backup before the first write; returns the
    // load's failure, if any.
    std::string LoadWithBackup(const std::optional<std::string>& bytes,
                               ReportType type = ReportType::Table) {
        const std::string file = other_ / "laden.twr";
        // Clears what an earlier call in the same test wrote; otherwise the missing-file case,
        // which runs after the empty-file one, would find that file.
        std::filesystem::remove(std::filesystem::path(file));
        if (bytes) {
            WriteFileBytes(file, *bytes);
        }
        return LoadFileWithBackup(file, type);
    }
    std::string LoadFileWithBackup(const std::string& file, ReportType type = ReportType::Table) {
        try {
            // The third argument is the hook that the load calls before its first write. An
            // exception from Take passes through Load and ends in the handler below, so a failed
            // backup is reported like a failed load.
            transfer_.Load(file, type, [&] {
                // Counted before the backup is tried, so the count is of hook calls, not of
                // backups that succeeded.
                ++backupsTaken_;
                backups_.Take(type);
            });
        } catch (const Exception& e) {
            return e.Message();
        }
        return {};
    }

    ReportTransfer transfer_{registry_.Store()};
    int backupsTaken_ = 0;
};

// The first line puts "Neu-1" in slot 0, which the tests read back to see that the load wrote.
const std::string kTwoLines = Line({"0", "Neu", "1", "1", "Neu", "9", "Arial", "8"}) +
                              Line({"1", "Titel", "0", "0", "Titel", "5", "Arial", "10"});

TEST_F(BackupBeforeLoadTest, TheBackupHoldsTheLayoutBeforeTheLoad) {
    const std::string before = Saved(ReportType::Table);
    EXPECT_EQ(LoadWithBackup(kTwoLines), "");
    // The file has two lines and several values in each, yet the hook runs once per load.
    EXPECT_EQ(backupsTaken_, 1);
    ASSERT_EQ(BackupFolderEntries(), std::vector<std::string>{"Tabelle_2024-05-01_09-05-07.twr"});
    // Equal to the copy saved before the load, so the hook ran while the registry was still
    // untouched.
    EXPECT_EQ(ReadFileBytes(InBackupFolder("Tabelle_2024-05-01_09-05-07.twr")), before);
    EXPECT_EQ(registry_.GetString(kTableProperties, "0"), "Neu-1");
}

// The hook must wait until a write is really about to happen. For the list type the load fails on
// the missing properties key, and even then it has to find that out before calling the hook.
TEST_F(BackupBeforeLoadTest, ALoadThatWritesNothingKeepsNothing) {
    const struct {
        const char* what;
        std::optional<std::string> file;
        ReportType type;
        std::string error;
    } cases[] = {
        {"an empty file", "", ReportType::Table, ""},
        {"a missing file", std::nullopt, ReportType::Table, "Datei nicht gefunden"},
        {"no properties key", kTwoLines, ReportType::List, "Konnte Daten f\xFCr '0' nicht setzen"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoadWithBackup(c.file, c.type), c.error) << c.what;
    }
    EXPECT_EQ(backupsTaken_, 0);
    // Not even the folder is made, because making it is part of taking a backup.
    EXPECT_FALSE(test::FileExists(BackupFolder()));
}

TEST_F(BackupBeforeLoadTest, ABackupThatFailsStopsTheLoadBeforeItsFirstWrite) {
    registry_.SetRaw(test::kTableKey + "Titel", "Bold", kRegDword, std::string(4, '\1'));
    // Dumped after the bad value is set, so any difference found later comes from the load.
    const test::RegistryDump before = registry_.DumpAll();
    EXPECT_EQ(LoadWithBackup(kTwoLines), "Sicherung \"" +
                                             InBackupFolder("Tabelle_2024-05-01_09-05-07.twr") +
                                             "\": Ung\xFCltiger Datentyp f\xFCr 'Bold'");
    EXPECT_EQ(test::Differences(before, registry_.DumpAll()), std::vector<std::string>{});
}

// /undo loads the newest backup that exists before it begins, after a backup of its own:
// a second /undo returns to where the first one started.
TEST_F(BackupBeforeLoadTest, UndoTwiceReturnsToWhereTheFirstUndoStarted) {
    const std::string layoutBefore = Saved(ReportType::Table);
    ASSERT_EQ(LoadWithBackup(kTwoLines), "");
    const std::string layoutLoaded = Saved(ReportType::Table);
    // If both layouts were the same, the checks after each undo would pass without proving
    // anything.
    ASSERT_NE(layoutLoaded, layoutBefore);

    const auto undo = [&] {
        // Looked up before the load starts, since the load's own hook adds a newer backup. The
        // first undo loads the plain name and saves the loaded layout as "_2"; the second loads
        // "_2" and saves as "_3".
        const std::optional<std::string> newest = backups_.Newest(ReportType::Table);
        ASSERT_TRUE(newest);
        // Inside a lambda a failed ASSERT leaves only the lambda, so the comparisons after the
        // call still run.
        ASSERT_EQ(LoadFileWithBackup(*newest), "");
    };
    undo();
    EXPECT_EQ(Saved(ReportType::Table), layoutBefore);
    undo();
    EXPECT_EQ(Saved(ReportType::Table), layoutLoaded);
    EXPECT_EQ(BackupFolderEntries(),
              (std::vector<std::string>{"Tabelle_2024-05-01_09-05-07.twr",
                                        "Tabelle_2024-05-01_09-05-07_2.twr",
                                        "Tabelle_2024-05-01_09-05-07_3.twr"}));
}

}  // namespace
}  // namespace tw
