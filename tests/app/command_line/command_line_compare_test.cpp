// /compare through the program: the changes on standard output, the summary on standard
// error, the exit code a roll-out script asks (0 nothing to change, 3 changes, 1 the load
// would fail), and nothing written: not the registry, no undo record, no file.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "child_program.h"
#include "line_helpers.h"
#include "scoped_environment.h"
#include "table_layout_fixture.h"
#include "temp_folder.h"
#include "test_registry.h"

namespace tw::app::test {
namespace {

using tw::test::kSettings;
using tw::test::kTableProperties;
using tw::test::Line;
using tw::test::TempFolder;
using tw::test::TestRegistry;

// Runs the program with /compare against a small prepared registry and checks exit code, both
// outputs and that nothing was stored. The fixture holds one table column, "Nummer", and points
// LOCALAPPDATA at an empty temporary folder, where an undo record would show. One test compares,
// loads the same file and compares again, so its last step depends on the load; the other feeds in
// a layout whose load would break off midway.
class CommandLineCompareTest : public ::testing::Test {
  protected:
    CommandLineCompareTest() {
        registry_.SetString(kTableProperties, "0", "Nummer-0");
        // FontSize is left out on purpose, so a layout that names it is reported as "(fehlt)"
        // against the new value. The first pair is spelled out because the type of the braced list
        // is deduced from it.
        for (const auto& [name, text] :
             {std::pair{"Bold", "1"}, {"Caption", "Nr."}, {"ColWidth", "4"}, {"Font", "Arial"}}) {
            registry_.SetString(kSettings + "Table\\Nummer", name, text);
        }
    }

    TestRegistry registry_;
    TempFolder folder_;
    TempFolder appData_;
    // Must stay declared after appData_, whose path it reads when it is initialised; file_ depends
    // on folder_ in the same way.
    ScopedEnvironmentVariable environment_{"LOCALAPPDATA", appData_.Path().string()};
    std::string file_ = folder_ / "standard.twr";
};

TEST_F(CommandLineCompareTest, TellsTheChangesThenNoneOnceLoaded) {
    // The first line differs from the stored column only in the slot's ending, 1 for 0, and in the
    // missing FontSize. The second names a column the registry lacks.
    tw::test::WriteFileBytes(file_,
                             Line({"0", "Nummer", "1", "1", "Nr.", "4", "Arial", "8"}) +
                                 Line({"1", "Neu", "0", "0", "Ein \"Titel\"", "9", "Arial", "10"}));
    const tw::test::RegistryDump before = registry_.DumpAll();

    CommandLineRun run = RunCommandLine({"/compare " + Quoted(file_)});
    EXPECT_EQ(run.exitCode, 3u);
    // Changes come in the order of the layout's lines, the slot before its column's values. Values
    // that already match, such as Caption "Nr.", are not listed, and quotes inside a text are
    // escaped with a backslash.
    EXPECT_EQ(run.output,
              "Wert \"Properties\" \"0\": \"Nummer-0\" -> \"Nummer-1\"\r\n"
              "Wert \"Nummer\" \"FontSize\": (fehlt) -> \"8\"\r\n"
              "Wert \"Properties\" \"1\": (fehlt) -> \"Neu-0\"\r\n"
              "Schl\xFCssel \"Neu\": neu\r\n"
              "Wert \"Neu\" \"Bold\": (fehlt) -> \"0\"\r\n"
              "Wert \"Neu\" \"Caption\": (fehlt) -> \"Ein \\\"Titel\\\"\"\r\n"
              "Wert \"Neu\" \"ColWidth\": (fehlt) -> \"9\"\r\n"
              "Wert \"Neu\" \"Font\": (fehlt) -> \"Arial\"\r\n"
              "Wert \"Neu\" \"FontSize\": (fehlt) -> \"10\"\r\n");
    // The 9 are the list's lines: two for "Nummer", then slot 1, the new key and its five values.
    EXPECT_EQ(run.error,
              "Verglichen: " + Quoted(file_) + " -> Report-Typ Tabelle, 9 \xC4nderungen.\r\n");
    EXPECT_EQ(tw::test::Differences(before, registry_.DumpAll()), std::vector<std::string>{});
    EXPECT_EQ(tw::test::FolderEntries(appData_.Path()), std::vector<std::string>{});
    EXPECT_EQ(tw::test::FolderEntries(folder_.Path()), std::vector<std::string>{"standard.twr"});

    // The same again: the same output. /q silences the summary, never the list.
    const CommandLineRun quiet = RunCommandLine({"/compare " + Quoted(file_) + " /q"});
    EXPECT_EQ(quiet.exitCode, 3u);
    EXPECT_EQ(quiet.output, run.output);
    EXPECT_EQ(quiet.error, "");

    // The load writes what the comparison listed, so the next comparison must find nothing and
    // exit with 0 instead of 3.
    ASSERT_EQ(RunCommandLine({"/load " + Quoted(file_) + " /q"}).exitCode, 0u);
    run = RunCommandLine({"/compare " + Quoted(file_)});
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.error,
              "Verglichen: " + Quoted(file_) + " -> Report-Typ Tabelle, keine \xC4nderung.\r\n");
}

TEST_F(CommandLineCompareTest, AFailingLoadListsTheChangesBeforeItAndExits1) {
    // A registry key name is limited to 255 characters while a value's data may be longer. So 300
    // characters pass as the data of slot 1 but not as the name of the key that would hold "Bold".
    const std::string overLong(300, 'K');
    const std::string input =
        Line({"0", "Nummer", "0", "1", "Nr.", "4", "Arial", "8"}) + Line({"1", overLong, "1"});
    const CommandLineRun run = RunCommandLine({"/compare \"\" /type Tabelle", input});
    EXPECT_EQ(run.exitCode, 1u);
    // The first line matches the fixture except for FontSize, hence a single entry for it before
    // the failing line's slot.
    EXPECT_EQ(run.output,
              "Wert \"Nummer\" \"FontSize\": (fehlt) -> \"8\"\r\n"
              "Wert \"Properties\" \"1\": (fehlt) -> \"" +
                  overLong + "-\"\r\n");
    EXPECT_EQ(run.error, "Konnte Daten f\xFCr 'Bold' nicht setzen.\r\n");
    // Slot 1 is listed above as a change, yet it must not exist: the list tells what a load would
    // do up to its failure.
    EXPECT_EQ(registry_.GetString(kTableProperties, "1"), std::nullopt);

    // No properties key for the list report: the load would fail at its first slot.
    const CommandLineRun list = RunCommandLine({"/compare \"\" /type Liste", input});
    // The same input gives an empty list here, because the failure comes before any change could
    // be listed.
    EXPECT_EQ(list.exitCode, 1u);
    EXPECT_EQ(list.output, "");
    EXPECT_EQ(list.error, "Konnte Daten f\xFCr '0' nicht setzen.\r\n");
}

}  // namespace
}  // namespace tw::app::test
