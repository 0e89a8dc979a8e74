// The load, against the registry of the platform: the in-memory store natively, the
// real registry of a throwaway Wine prefix on Windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "exception.h"
#include "file_conditions.h"
#include "line_helpers.h"
#include "report_transfer.h"
#include "table_layout_fixture.h"
#include "temp_folder.h"
#include "test_registry.h"

namespace tw {
namespace {

using namespace std::string_literals;
using test::kSettings;
using test::kTableKey;
using test::kTableProperties;
using test::Line;

// This path and the next end in a backslash, so a test appends "Properties" or a field key
// directly to get a full key path.
const std::string kListKey = kSettings + "List\\";
const std::string kComicKey = kSettings + "Comic\\";
// A REG_SZ value as the load stores it: the text and one NUL.
test::RawValue Text(const std::string& text) {
    // The NUL is part of the compared bytes: Text("") is one NUL byte, a stored empty string, and
    // so differs from the nullopt of a missing value.
    return {kRegSz, text + '\0'};
}

// Googletest builds a new fixture for each test, so registry, folder and transfer start anew and
// no test sees another's keys. Within one test they persist, and successive loads add to the same
// registry.
class ReportLoadTest : public ::testing::Test {
  protected:
    // Overwrites the same source file on each call. An exception from the load is not caught here,
    // so it fails the test that called it.
    void Load(const std::string& bytes, ReportType type = ReportType::Table) {
        test::WriteFileBytes(source, bytes);
        transfer.Load(source, type);
    }

    // Gives back the message of the exception that ended the load. If the load succeeds, it
    // records a failure and returns an empty string, so the caller's comparison with the expected
    // message fails too, while the test runs on.
    std::string LoadFailure(const std::string& bytes, ReportType type = ReportType::Table) {
        test::WriteFileBytes(source, bytes);
        try {
            transfer.Load(source, type);
        } catch (const Exception& e) {
            return e.Message();
        }
        ADD_FAILURE() << "the load did not fail";
        return {};
    }

    // The five attributes of an entry key as stored; nullopt for a missing value.
    std::vector<std::optional<test::RawValue>> Attributes(const std::string& key) {
        std::vector<std::optional<test::RawValue>> values;
        // The order of these names is the order of the expected vectors in the tests. It matches
        // the last five fields of a line: bold, caption, column width, font, font size.
        for (const char* name : {"Bold", "Caption", "ColWidth", "Font", "FontSize"}) {
            values.push_back(registry.GetRaw(key, name));
        }
        return values;
    }

    // Members are initialised in the order they are declared: registry has to stand before
    // transfer, which is built from its store, and folder before source, which is a path inside
    // it.
    test::TestRegistry registry;
    test::TempFolder folder;
    std::string source = folder / "layout.twr";
    ReportTransfer transfer{registry.Store()};
};

TEST_F(ReportLoadTest, StoresEachLineAsSlotAndEntryAttributes) {
    // The load creates entry keys but not the Properties key. Without this call it would stop at
    // the first slot, as MissingPropertiesKeyStopsAtTheFirstSlotWithNothingStored shows.
    registry.CreateKey(kTableProperties);
    // Position "0" names the slot, and key "Titel" with flag "1" makes its text "Titel-1"; the
    // second "1" is Bold. The caption literal is split before the "e" because that letter is a hex
    // digit and would otherwise be read as part of the \xDF escape.
    Load(Line({"0", "Titel", "1", "1",
               "Gr\xF6\xDF"
               "e \"x\"",
               "30", "Arial", "10"}) +
         Line({"1", "Serie", "0", " ", "", "", "", ""}));
    EXPECT_EQ(registry.GetRaw(kTableProperties, "0"), Text("Titel-1"));
    EXPECT_EQ(registry.GetRaw(kTableProperties, "1"), Text("Serie-0"));
    EXPECT_EQ(Attributes(kTableKey + "Titel"),
              (std::vector<std::optional<test::RawValue>>{Text("1"),
                                                          Text("Gr\xF6\xDF"
                                                               "e \"x\""),
                                                          Text("30"), Text("Arial"), Text("10")}));
    // Nothing trimmed, no defaults: empty fields are stored as empty strings.
    EXPECT_EQ(Attributes(kTableKey + "Serie"),
              (std::vector<std::optional<test::RawValue>>{Text(" "), Text(""), Text(""), Text(""),
                                                          Text("")}));
}

TEST_F(ReportLoadTest, SaveThenLoadWritesEverySlotBackAsKeyHyphenFlag) {
    // Four slot texts that do not all survive the round trip. The split is at the first hyphen and
    // keeps one character of flag: "Abc-10" comes back as "Abc-1", "Abc-Def-1" as "Abc-D". "Abc"
    // has no hyphen, so its key is empty and its flag is "A", which gives "-A".
    registry.SetString(kTableProperties, "0", "Abc-1");
    registry.SetString(kTableProperties, "1", "Abc-10");
    registry.SetString(kTableProperties, "2", "Abc-Def-1");
    registry.SetString(kTableProperties, "3", "Abc");
    registry.SetString(kTableKey + "Abc", "Bold", "1");
    registry.SetString(kTableKey + "Abc", "Font", "Arial");
    registry.SetString(kTableKey + "Abc", "FontSize", "");
    const std::string file = folder / "saved.twr";
    // The save also writes lines for slots that hold nothing, which is why slots 4 and 37, not set
    // above, read "-" after the load.
    transfer.Save(file, ReportType::Table);
    transfer.Load(file, ReportType::Table);

    const struct {
        const char* slot;
        const char* slotText;
    } slots[] = {{"0", "Abc-1"}, {"1", "Abc-1"}, {"2", "Abc-D"},
                 {"3", "-A"},    {"4", "-"},     {"37", "-"}};
    for (const auto& s : slots) {
        EXPECT_EQ(registry.GetString(kTableProperties, s.slot), s.slotText) << "slot " << s.slot;
    }
    // The save filled the gaps before the load stored them: the missing ColWidth became "2", the
    // empty FontSize "8", and the missing Caption an empty string. Slots 0, 1 and 2 share this
    // key, so their three lines write the same values to it.
    EXPECT_EQ(Attributes(kTableKey + "Abc"),
              (std::vector<std::optional<test::RawValue>>{Text("1"), Text(""), Text("2"),
                                                          Text("Arial"), Text("8")}));
    // Slots without a key wrote their defaults through the path ending in "Table\".
    EXPECT_EQ(Attributes(kTableKey),
              (std::vector<std::optional<test::RawValue>>{Text("0"), Text(""), Text("2"),
                                                          Text("Comic Sans MS"), Text("8")}));
}

TEST_F(ReportLoadTest, OnlyTheTableReportWritesColWidth) {
    for (const auto& [type, typeKey] :
         {std::pair{ReportType::List, kListKey}, std::pair{ReportType::Comic, kComicKey}}) {
        registry.CreateKey(typeKey + "Properties");
        // A width that differs from the line's "99" is stored beforehand, so the check below can
        // tell a value left alone from one overwritten. FontSize and the slot are checked as well,
        // to show that the line was in fact loaded.
        registry.SetString(typeKey + "Titel", "ColWidth", "17");
        Load(Line({"0", "Titel", "1", "1", "Titel", "99", "Arial", "12"}), type);
        EXPECT_EQ(registry.GetRaw(typeKey + "Titel", "ColWidth"), Text("17"));
        EXPECT_EQ(registry.GetRaw(typeKey + "Titel", "FontSize"), Text("12"));
        EXPECT_EQ(registry.GetRaw(typeKey + "Properties", "0"), Text("Titel-1"));
    }
    EXPECT_FALSE(registry.KeyExists(kTableKey));
}

TEST_F(ReportLoadTest, PositionsAreTakenAsTheyStandAndTheLastLineWins) {
    registry.CreateKey(kTableProperties);
    // A position is used as the value name, character for character: "7", "07" and " 7" are three
    // slots, and "x" and "38" are stored too. The first and last lines both name "7", so that slot
    // ends as "Letzt-0".
    Load(Line({"7", "Erst", "1", "0", "eins", "1", "Arial", "8"}) +
         Line({"07", "Null", "1", "0", "zwei", "2", "Arial", "8"}) +
         Line({" 7", "Blank", "1", "0", "drei", "3", "Arial", "8"}) +
         Line({"x", "Erst", "0", "1", "vier", "4", "Arial", "8"}) +
         Line({"38", "Hoch", "1", "0", "f\xFCnf", "5", "Arial", "8"}) +
         Line({"7", "Letzt", "0", "0", "sechs", "6", "Arial", "8"}));
    const struct {
        const char* slot;
        const char* slotText;
    } slots[] = {
        {"7", "Letzt-0"}, {"07", "Null-1"}, {" 7", "Blank-1"}, {"x", "Erst-0"}, {"38", "Hoch-1"}};
    for (const auto& s : slots) {
        EXPECT_EQ(registry.GetString(kTableProperties, s.slot), s.slotText)
            << "slot '" << s.slot << "'";
    }
    // The first and fourth lines share the key "Erst", so the fourth replaces "eins" with "vier"
    // and Bold "0" with "1". The key stays, although slot 7 no longer names it.
    EXPECT_EQ(registry.GetString(kTableKey + "Erst", "Caption"), "vier")
        << "the later line's attributes";
    EXPECT_EQ(registry.GetString(kTableKey + "Erst", "Bold"), "1");
}

TEST_F(ReportLoadTest, EmptyLineWritesTheUnnamedSlotAndTheTypeKeysAttributes) {
    registry.CreateKey(kTableProperties);
    // The lone line end between the two lines is a line of its own with eight empty fields. Its
    // position is the empty value name, its slot text is just the hyphen, and its empty field key
    // leaves the type's own key as the place for the attributes.
    Load(Line({"0", "Abc", "1", "0", "A", "2", "Arial", "8"}) + "\r\n" +
         Line({"1", "Def", "1", "0", "D", "2", "Arial", "8"}));
    EXPECT_EQ(registry.GetRaw(kTableProperties, ""), Text("-"));
    EXPECT_EQ(Attributes(kTableKey), (std::vector<std::optional<test::RawValue>>{
                                         Text(""), Text(""), Text(""), Text(""), Text("")}));
    EXPECT_EQ(registry.GetString(kTableProperties, "1"), "Def-1") << "the line behind it is loaded";
}

TEST_F(ReportLoadTest, FieldKeyWithBackslashesCreatesTheKeysOnTheWay) {
    registry.CreateKey(kTableProperties);
    // The registry takes each backslash in the field key as a step down, so one line creates three
    // nested keys. The slot text keeps the whole path, followed by the flag.
    Load(Line({"0", "Gruppe\\Unter\\Feld", "1", "1", "tief", "2", "Arial", "8"}));
    EXPECT_TRUE(registry.KeyExists(kTableKey + "Gruppe"));
    EXPECT_TRUE(registry.KeyExists(kTableKey + "Gruppe\\Unter"));
    EXPECT_EQ(registry.GetString(kTableKey + "Gruppe\\Unter\\Feld", "Caption"), "tief");
    EXPECT_EQ(registry.GetString(kTableProperties, "0"), "Gruppe\\Unter\\Feld-1");
}

TEST_F(ReportLoadTest, ShortLinesAndCtrlZAreReadAsTheLineFormatSays) {
    registry.CreateKey(kTableProperties);
    Load("\"4\",\"Abc\",\"9\"\r\n" + Line({"5", "Def", "1", "0", "D", "2", "Arial", "8"}) +
         "\"6\",\"Ghi\"\x1A\"7\",\"Jkl\"\r\n");
    // A line of three fields: its last goes to FontSize, the ones between are empty.
    EXPECT_EQ(registry.GetString(kTableProperties, "4"), "Abc-");
    EXPECT_EQ(Attributes(kTableKey + "Abc"),
              (std::vector<std::optional<test::RawValue>>{Text(""), Text(""), Text(""), Text(""),
                                                          Text("9")}));
    EXPECT_EQ(registry.GetString(kTableProperties, "5"), "Def-1");
    // Ctrl-Z ends the file: the text in front of it on its line is the last line, two
    // fields, the second of which goes to FontSize of the key-less entry.
    EXPECT_EQ(registry.GetString(kTableProperties, "6"), "-");
    EXPECT_EQ(registry.GetString(kTableKey, "FontSize"), "Ghi");
    // Slot 7 stands behind the Ctrl-Z on the same physical line, so it must not be stored.
    EXPECT_FALSE(registry.GetRaw(kTableProperties, "7").has_value());

    // The window keeps one transfer for its life: the Ctrl-Z ended that file only, and
    // the next load through the same object reads its file whole.
    test::WriteFileBytes(source, Line({"8", "Mno", "1", "0", "M", "2", "Arial", "8"}) +
                                     Line({"9", "Pqr", "1", "0", "P", "2", "Arial", "8"}));
    EXPECT_EQ(transfer.Load(source, ReportType::Table), 2u);
    EXPECT_EQ(registry.GetString(kTableProperties, "9"), "Pqr-1");
}

// The count the command line reports: lines stored, as the line-end rules make them.
TEST_F(ReportLoadTest, ReturnsTheNumberOfLinesStored) {
    registry.CreateKey(kTableProperties);
    const std::string line = Line({"0", "Abc", "1", "0", "A", "2", "Arial", "8"});
    const struct {
        const char* what;
        std::string bytes;
        std::size_t lines;
    } cases[] = {
        {"an empty file", "", 0},
        {"a line end at the very end adds none", line + line, 2},
        {"a last line without its line end", line + "\"1\"", 2},
        {"an empty line in the middle", line + "\r\n" + line, 3},
        {"nothing behind Ctrl-Z", line + "\x1A" + line, 1},
    };
    // The registry is not reset between the cases, and the full lines all go to slot 0. The count
    // is therefore of lines read and stored, not of different slots: the same line twice gives 2.
    for (const auto& c : cases) {
        test::WriteFileBytes(source, c.bytes);
        EXPECT_EQ(transfer.Load(source, ReportType::Table), c.lines) << c.what;
    }
}

TEST_F(ReportLoadTest, EmptyFileWritesNothingEvenWithoutPropertiesKey) {
    // No bytes, a Ctrl-Z alone, and a Ctrl-Z in front of a complete line: each comes to zero
    // lines. With even one line the load would throw here, since there is no Properties key.
    for (const std::string& bytes : {""s, "\x1A"s, "\x1A\"0\",\"Abc\"\r\n"s}) {
        Load(bytes);
        EXPECT_FALSE(registry.KeyExists("Software\\VB and VBA Program Settings"));
    }
}

TEST_F(ReportLoadTest, MissingFileIsReported) {
    try {
        // The file name is passed without creating the file. Opening it fails before the registry
        // is touched, which the last check confirms. An exception of a type other than EInOutError
        // would escape the handler and fail the test.
        transfer.Load(folder / "missing.twr", ReportType::Table);
        ADD_FAILURE() << "the load did not fail";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "Datei nicht gefunden");
        EXPECT_EQ(e.ErrorCode(), 2);
    }
    EXPECT_FALSE(registry.KeyExists("Software\\VB and VBA Program Settings"));
}

TEST_F(ReportLoadTest, MissingPropertiesKeyStopsAtTheFirstSlotWithNothingStored) {
    // The message names '12' and not 'Bold' because the slot is written before the entry's
    // attributes. That order is also why no entry key is left behind.
    EXPECT_EQ(LoadFailure(Line({"12", "Abc", "1", "0", "A", "2", "Arial", "8"})),
              "Konnte Daten f\xFCr '12' nicht setzen");
    EXPECT_FALSE(registry.KeyExists("Software\\VB and VBA Program Settings"));
    // Nothing stays open: the file can be replaced and loaded again at once.
    registry.CreateKey(kTableProperties);
    Load(Line({"12", "Abc", "1", "0", "A", "2", "Arial", "8"}));
    EXPECT_EQ(registry.GetString(kTableProperties, "12"), "Abc-1");
}

// A key name longer than the registry takes (255 characters) cannot be created: the
// line's slot is written, the load stops at its "Bold", and the lines before it stay.
TEST_F(ReportLoadTest, EntryKeyThatCannotBeCreatedStopsAtBoldAfterTheSlot) {
    registry.CreateKey(kTableProperties);
    const std::string tooLong(300, 'K');
    // The middle line fails, with a good line on either side of it. There is no rollback: the
    // first line stays complete, and the third is not reached.
    EXPECT_EQ(LoadFailure(Line({"0", "Abc", "1", "1", "A", "2", "Arial", "8"}) +
                          Line({"1", tooLong, "1", "1", "B", "2", "Arial", "8"}) +
                          Line({"2", "Ghi", "1", "1", "C", "2", "Arial", "8"})),
              "Konnte Daten f\xFCr 'Bold' nicht setzen");
    EXPECT_EQ(registry.GetString(kTableProperties, "0"), "Abc-1");
    EXPECT_EQ(Attributes(kTableKey + "Abc"),
              (std::vector<std::optional<test::RawValue>>{Text("1"), Text("A"), Text("2"),
                                                          Text("Arial"), Text("8")}));
    // The long name is no obstacle here, because in the slot it is value data and not a key name.
    // The slot thus refers to an entry key that does not exist.
    EXPECT_EQ(registry.GetString(kTableProperties, "1"), tooLong + "-1");
    EXPECT_FALSE(registry.GetRaw(kTableProperties, "2").has_value());
    EXPECT_FALSE(registry.KeyExists(kTableKey + "Ghi"));
    // The file was closed: it can be removed at once.
    EXPECT_TRUE(std::filesystem::remove(source));
}

// An empty name is standard input; without one the first end-of-file test fails.
TEST_F(ReportLoadTest, EmptyNameReadsStandardInput) {
    registry.CreateKey(kTableProperties);
    test::WriteFileBytes(source, Line({"3", "Abc", "1", "0", "A", "2", "Arial", "8"}));
    {
        // The streams are replaced for this block alone; the object is destroyed at the closing
        // brace, before the registry is checked.
        const test::ReplacedStandardStreams streams(source, folder / "stdout.txt");
        transfer.Load("", ReportType::Table);
    }
    EXPECT_EQ(registry.GetString(kTableProperties, "3"), "Abc-1");

    // Declared outside the block so that the text outlives the replaced streams and is compared
    // after they are gone. If the load did not throw, the message would stay empty and the
    // comparison would fail.
    std::string message;
    {
        const test::ReplacedStandardStreams none;
        try {
            transfer.Load("", ReportType::Table);
        } catch (const Exception& e) {
            message = e.Message();
        }
    }
    EXPECT_EQ(message, "E/A-Fehler 6");
}

}  // namespace
}  // namespace tw
