// The undo records: their names and numbers, the file's lines written and read back
// byte for byte whatever a name or value holds, a record cut short or not ours known as
// such, the state rewritten in place, the newest 20 kept, and where the folder comes from.
// Every record goes to a scratch folder with a clock of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "exception.h"
#include "record_scratch.h"
#include "temp_folder.h"
#include "undo_records.h"

namespace tw {
namespace {

using namespace std::string_literals;
using test::ReadFileBytes;
using test::WriteFileBytes;

// ---------------------------------------------------------------------------------
// Names and numbers.

TEST(RecordNameTest, NamesTheTypeTheNumberAndTheLocalTime) {
    EXPECT_EQ(RecordFileName(ReportType::Table, 1, test::kMay1st),
              "Tabelle_000001_2024-05-01_09-05-07.twu");
    EXPECT_EQ(RecordFileName(ReportType::Comic, 1234567, {2031, 12, 31, 23, 59, 59}),
              "Einzel-Comic_1234567_2031-12-31_23-59-59.twu");
}

TEST(RecordNameTest, OnlyNamesOfThePatternForTheTypeAreRecords) {
    const struct {
        std::string name;
        ReportType type;
        std::optional<unsigned long long> number;  // none: not a record of that type
    } cases[] = {
        {"Tabelle_000001_2024-05-01_09-05-07.twu", ReportType::Table, 1},
        {"Liste_000042_2024-05-01_09-05-07.twu", ReportType::List, 42},
        {"Einzel-Comic_999999_2024-05-01_09-05-07.twu", ReportType::Comic, 999999},
        {"Tabelle_1000000_2024-05-01_09-05-07.twu", ReportType::Table, 1000000},
        {"Tabelle_999999999999999999_2024-05-01_09-05-07.twu", ReportType::Table,
         999999999999999999ull},
        {"Tabelle_000001_2024-05-01_09-05-07.twu", ReportType::List, std::nullopt},
        {"tabelle_000001_2024-05-01_09-05-07.twu", ReportType::Table, std::nullopt},
        {"Tabelle_000001_2024-05-01_09-05-07.TWU", ReportType::Table, std::nullopt},
        {"Tabelle_000001_2024-05-01_09-05-07.twr", ReportType::Table, std::nullopt},
        {"Tabelle_2024-05-01_09-05-07.twr", ReportType::Table, std::nullopt},  // a backup of old
        {"Tabelle_00001_2024-05-01_09-05-07.twu", ReportType::Table, std::nullopt},
        {"Tabelle_000000_2024-05-01_09-05-07.twu", ReportType::Table, std::nullopt},
        {"Tabelle_0000001_2024-05-01_09-05-07.twu", ReportType::Table, std::nullopt},
        {"Tabelle_00000x_2024-05-01_09-05-07.twu", ReportType::Table, std::nullopt},
        {"Tabelle_1000000000000000000_2024-05-01_09-05-07.twu", ReportType::Table, std::nullopt},
        {"Tabelle_000001_2024-5-01_09-05-07.twu", ReportType::Table, std::nullopt},
        {"Tabelle_000001_2024-05-01 09-05-07.twu", ReportType::Table, std::nullopt},
        {"Tabelle_000001_2024-05-01_09-05-07 (Kopie).twu", ReportType::Table, std::nullopt},
        {"Tabelle_.twu", ReportType::Table, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RecordNumber(c.name, c.type), c.number) << c.name;
    }
}

// ---------------------------------------------------------------------------------
// Where the folder comes from, read exactly.

// A code page of the test's own: characters below 0x100 are held; the short form of a
// name is its part before the first character that is not, with "~1".
platform::PathNameConversion Latin1Conversion(bool shortNames) {
    platform::PathNameConversion conversion;
    conversion.shortForm =
        [shortNames](const std::u16string& name) -> std::optional<std::u16string> {
        if (!shortNames) {
            return std::nullopt;
        }
        std::u16string shortName;
        for (const char16_t c : name) {
            shortName += c > 0xFF ? u'_' : c;
        }
        return shortName + u"~1";
    };
    return conversion;
}

TEST(RecordFolderTest, AppDataFromTheEnvironmentElseTheShellAskedOnlyThen) {
    int shellAsked = 0;
    const auto shell = [&shellAsked](std::optional<std::u16string> folder) {
        return [&shellAsked, folder] {
            ++shellAsked;
            return folder;
        };
    };
    EXPECT_EQ(ApplicationDataFolder(u"C:\\Benutzer\\Roaming", shell(u"D:\\Shell")),
              "C:\\Benutzer\\Roaming");
    EXPECT_EQ(shellAsked, 0);
    EXPECT_EQ(ApplicationDataFolder(std::nullopt, shell(u"D:\\Shell")), "D:\\Shell");
    EXPECT_EQ(ApplicationDataFolder(u"", shell(u"D:\\Shell")), "D:\\Shell");
    EXPECT_EQ(shellAsked, 2);
    for (const std::optional<std::u16string>& shellFolder :
         {std::optional<std::u16string>(), std::optional<std::u16string>(u"")}) {
        try {
            ApplicationDataFolder(std::nullopt, shell(shellFolder));
            ADD_FAILURE() << "no folder, yet no failure";
        } catch (const ERecordError& e) {
            EXPECT_EQ(e.Message(),
                      "Kein Ordner f\xFCr Sicherungen: LOCALAPPDATA fehlt, und Windows nennt "
                      "keinen lokalen Ordner f\xFCr Anwendungsdaten");
        }
    }
}

// A name the code page cannot hold is never taken with a look-alike: its short form where
// that converts exactly and back, else a refusal that shows it.
TEST(RecordFolderTest, ANameTheCodePageLacksTakesItsShortFormOrIsRefused) {
    const auto none = [] { return std::optional<std::u16string>(); };
    const std::u16string lukasz = u"C:\\Users\\\u0141ukasz\\AppData";
    EXPECT_EQ(ApplicationDataFolder(u"C:\\Users\\J\u00FCrgen", none, Latin1Conversion(false)),
              "C:\\Users\\J\xFCrgen");
    EXPECT_EQ(ApplicationDataFolder(lukasz, none, Latin1Conversion(true)),
              "C:\\Users\\_ukasz\\AppData~1");
    try {
        ApplicationDataFolder(lukasz, none, Latin1Conversion(false));
        ADD_FAILURE() << "a look-alike was taken";
    } catch (const ERecordError& e) {
        EXPECT_EQ(e.Message(),
                  "Ordner f\xFCr Sicherungen \"C:\\Users\\?ukasz\\AppData\": Der Name enth\xE4lt "
                  "Zeichen, die die Codepage 1252 nicht kennt (hier mit Ersatzzeichen), und hat "
                  "keine Kurzform ohne sie");
    }
}

// What a conversion claims is held to the name it gives back: a name that does not come
// back unchanged (a best fit, a code page of two bytes a character) is not taken.
TEST(RecordFolderTest, AConversionThatDoesNotComeBackUnchangedIsNotTaken) {
    platform::PathNameConversion lossy;
    lossy.exactly = [](std::u16string_view name) -> std::optional<std::string> {
        std::string ansi;
        for (const char16_t c : name) {
            ansi += c > 0xFF ? 'L' : static_cast<char>(c);  // a look-alike, said to be exact
        }
        return ansi;
    };
    lossy.shortForm = [](const std::u16string&) {
        return std::optional<std::u16string>(u"C:\\X~1");
    };
    EXPECT_EQ(platform::AnsiPathName(u"C:\\\u0141", lossy), "C:\\X~1");
    lossy.shortForm = [](const std::u16string&) {
        return std::optional<std::u16string>(u"C:\\\u0141~1");
    };
    EXPECT_EQ(platform::AnsiPathName(u"C:\\\u0141", lossy), std::nullopt);
}

// ---------------------------------------------------------------------------------
// A record's file.

class UndoRecordTest : public ::testing::Test {
  protected:
    std::vector<std::string> FolderEntries() const {
        return std::filesystem::exists(scratch_.Folder()) ? test::FolderEntries(scratch_.Folder())
                                                          : std::vector<std::string>{};
    }
    void Plant(const std::vector<std::string>& leaves, const std::string& bytes = "alt") {
        std::filesystem::create_directories(scratch_.Folder());
        for (const std::string& leaf : leaves) {
            WriteFileBytes(scratch_.InFolder(leaf), bytes);
        }
    }
    std::string Create(const std::vector<Change>& changes, ReportType type = ReportType::Table,
                       const std::string& source = "C:\\Vorlage.twr") {
        return records_.Create(lock_, type, RecordAction::Load, source, changes)->Name();
    }

    test::RecordScratch scratch_;
    InstanceLock lock_{scratch_.LockName(), 0};
    UndoRecords records_{platform::SystemFiles(), scratch_.Place()};
};

const std::string kType = TypeKeyPath(ReportType::Table);

std::string EveryByte() {
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte) {
        bytes.push_back(static_cast<char>(byte));
    }
    return bytes;
}

// Changes whose names and bytes hold what a line of text could not: each comes back as it
// was written, and the entries keep their order.
std::vector<Change> AwkwardChanges() {
    auto value = [](std::string key, std::string name, std::optional<RegistryData> before) {
        Change change{std::move(key), std::move(name), {}, {}};
        if (before) {
            change.before = EntryState{true, std::move(*before), true};
        }
        return change;
    };
    Change key{kType + "\\Neu\\Sub", std::nullopt, {}, {}};
    Change existingKey{kType + "\\Alt", std::nullopt, EntryState{true, {}, true}, {}};
    return {key,
            existingKey,
            value(kType + "\\Properties", "0", RegistryData{kRegSz, "N\0u\0m\0-\0001\0\0\0"s}),
            value(kType + "\\Neu\\Sub", "Bold", std::nullopt),
            value(kType, "", RegistryData{kRegDword, "\x01\0\0\0"s}),
            value(kType + "\\Zwei\nZeilen \"x\"", "Name mit\nLF und \xE4",
                  RegistryData{kRegBinary, EveryByte()}),
            value(kType + "\\Leer", "Caption", RegistryData{kRegSz, ""}),
            value(kType + "\\Ungerade", "Font", RegistryData{kRegExpandSz, "abc"})};
}

bool SameEntries(const std::vector<Change>& read, const std::vector<Change>& written) {
    if (read.size() != written.size()) {
        return false;
    }
    for (std::size_t i = 0; i < read.size(); ++i) {
        const Change& r = read[i];
        const Change& w = written[i];
        if (r.key != w.key || r.value != w.value || r.before.exists != w.before.exists ||
            (w.before.exists && r.before.data != w.before.data)) {
            return false;
        }
    }
    return true;
}

TEST_F(UndoRecordTest, EveryNameAndByteComesBackAsItWasWritten) {
    const std::vector<Change> changes = AwkwardChanges();
    const std::string name = Create(changes);
    EXPECT_EQ(name, scratch_.InFolder("Tabelle_000001_2024-05-01_09-05-07.twu"));

    const UndoRecord record = records_.Read(name);
    EXPECT_EQ(record.header.type, ReportType::Table);
    EXPECT_EQ(record.header.action, RecordAction::Load);
    EXPECT_EQ(record.header.source, "C:\\Vorlage.twr");
    EXPECT_EQ(record.header.state, RecordState::Open);
    EXPECT_EQ(record.header.time.second, 7);
    EXPECT_EQ(record.header.origin, platform::ThisProcessOrigin());
    EXPECT_NE(record.header.origin.computer, "");
    EXPECT_TRUE(SameEntries(record.entries, changes));

    // Lines of text, each ended by CR LF, nothing but the hex digits for names and bytes.
    const std::string bytes = ReadFileBytes(name);
    EXPECT_TRUE(
        bytes.starts_with("TW-ReportDef-Saver R\xFC"
                          "ckg\xE4ngig-Datei\r\nFormat 2\r\nTyp Tabelle\r\n"));
    EXPECT_NE(bytes.find("\r\nStand offen     \r\nSchl\xFCssel 4E65755C537562 0\r\n"),
              std::string::npos);
    EXPECT_NE(bytes.find("\r\nWert   1 4 01000000\r\n"), std::string::npos);
    EXPECT_TRUE(bytes.ends_with("\r\nEnde 8\r\n"));
    EXPECT_EQ(bytes.find('\n'), bytes.find("\r\n") + 1);
}

// The state is rewritten in place, byte for byte the same length, and read back.
TEST_F(UndoRecordTest, TheStateIsRewrittenInPlace) {
    std::unique_ptr<OpenRecord> record =
        records_.Create(lock_, ReportType::Table, RecordAction::Undo, "", AwkwardChanges());
    const std::string name = record->Name();
    const std::string open = ReadFileBytes(name);
    record->Mark(RecordState::Finished);
    const std::string finished = ReadFileBytes(name);
    ASSERT_EQ(finished.size(), open.size());
    EXPECT_NE(finished.find("\r\nStand fertig    \r\n"), std::string::npos);
    record.reset();  // Windows lets no reader in that shares no writing while it is held
    EXPECT_EQ(records_.ReadHeader(name).state, RecordState::Finished);
    EXPECT_EQ(records_.ReadHeader(name).source, "");
    EXPECT_EQ(records_.ReadHeader(name).action, RecordAction::Undo);
    records_.Mark(lock_, name, RecordState::RolledBack);
    EXPECT_EQ(records_.Read(name).header.state, RecordState::RolledBack);
    std::size_t differing = 0;
    const std::string rolledBack = ReadFileBytes(name);
    for (std::size_t i = 0; i < open.size(); ++i) {
        differing += open[i] != rolledBack[i] ? 1 : 0;
    }
    EXPECT_LE(differing, 10u);
}

// A record cut short anywhere before its end line is not whole (the end line's own line
// end may be missing: every entry is there), and one with other first lines is not ours:
// both are refused, naming the file and the first wrong line.
TEST_F(UndoRecordTest, ARecordCutShortOrNotOursIsRefused) {
    const std::string name = Create(AwkwardChanges());
    const std::string whole = ReadFileBytes(name);
    const std::string cut = scratch_.InFolder("Tabelle_000009_2024-05-01_09-05-07.twu");
    for (std::size_t length = 0; length + 2 < whole.size(); ++length) {
        WriteFileBytes(cut, whole.substr(0, length));
        const RecordParser parser = records_.Parse(cut, false);
        EXPECT_NE(parser.Current(), RecordParser::Verdict::Whole) << "cut at " << length;
    }
    try {
        records_.Read(cut);
        ADD_FAILURE() << "a record cut short was read";
    } catch (const ERecordError& e) {
        // Cut inside the end line.
        EXPECT_EQ(e.Message(), "Sicherung \"" + cut +
                                   "\" ist besch\xE4"
                                   "digt: Zeile 19 ist keine g\xFCltige Zeile");
    }
    WriteFileBytes(cut, whole.substr(0, whole.find("Wert")));
    try {
        records_.Read(cut);
        ADD_FAILURE() << "a record cut short after a line was read";
    } catch (const ERecordError& e) {
        EXPECT_EQ(e.Message(), "Sicherung \"" + cut + "\" ist unvollst\xE4ndig: Zeile 13 fehlt");
    }
    const std::string damaged =
        " ist besch\xE4"
        "digt: Zeile ";
    const std::string noLine = " ist keine g\xFCltige Zeile";
    const struct {
        const char* what;
        std::string bytes;
        std::string message;
    } refused[] = {
        {"something after the end line", whole + "Ende 8\r\n", damaged + "20" + noLine},
        {"another count", whole.substr(0, whole.size() - 3) + "7\r\n", damaged + "19" + noLine},
        {"small hex digits",
         std::string(whole).replace(whole.find("4E65755C537562"), 14, "4e65755c537562"),
         damaged + "11" + noLine},
        {"a lone LF in a line", std::string(whole).insert(whole.find("Ende"), "\n"),
         damaged + "19" + noLine},
        {"another type than its name's",
         std::string(whole).replace(whole.find("Typ Tabelle"), 11, "Typ Liste"),
         damaged + "3" + noLine},
        {"a file of another program", "\"0\",\"Nummer\",\"1\"\r\n",
         ": keine R\xFC"
         "ckg\xE4ngig-Datei von TW-ReportDef-Saver"},
        {"a format to come", std::string(whole).replace(whole.find("Format 2"), 8, "Format 3"),
         ": keine R\xFC"
         "ckg\xE4ngig-Datei von TW-ReportDef-Saver"},
    };
    for (const auto& c : refused) {
        WriteFileBytes(cut, c.bytes);
        try {
            records_.Read(cut);
            ADD_FAILURE() << c.what << ": not refused";
        } catch (const ERecordError& e) {
            EXPECT_EQ(e.Message(), "Sicherung \"" + cut + "\"" + c.message) << c.what;
        }
    }
}

// The next record of a type is numbered one above its highest, whatever the clock says
// and whatever other names lie there; the newest is the highest number.
TEST_F(UndoRecordTest, TheNewestIsTheHighestNumberWhateverTheClockSays) {
    Plant({"Tabelle_000007_2030-01-01_00-00-00.twu", "Tabelle_000010_2020-01-01_00-00-00.twu",
           "Liste_000050_2024-05-01_09-05-07.twu", "Tabelle_2031-01-01_00-00-00.twr",
           "Tabelle_0000011_2024-05-01_09-05-07.twu"});
    scratch_.now = {2019, 1, 1, 0, 0, 0};  // a clock put back
    EXPECT_EQ(Create({}), scratch_.InFolder("Tabelle_000011_2019-01-01_00-00-00.twu"));
    EXPECT_EQ(Create({}, ReportType::Comic),
              scratch_.InFolder("Einzel-Comic_000001_2019-01-01_00-00-00.twu"));
    EXPECT_EQ(
        records_.NewestFirst(ReportType::Table),
        (std::vector<std::string>{scratch_.InFolder("Tabelle_000011_2019-01-01_00-00-00.twu"),
                                  scratch_.InFolder("Tabelle_000010_2020-01-01_00-00-00.twu"),
                                  scratch_.InFolder("Tabelle_000007_2030-01-01_00-00-00.twu")}));
}

// No number beyond the pattern's 18 digits is ever made, which no search would find: the
// record is refused, naming the file in the way.
TEST_F(UndoRecordTest, NoNumberIsMadeBeyondThePatternsLimit) {
    const std::string highest = "Tabelle_999999999999999999_2024-05-01_09-05-07.twu";
    Plant({highest});
    try {
        Create({});
        ADD_FAILURE() << "a number beyond the pattern was made";
    } catch (const ERecordError& e) {
        EXPECT_EQ(e.Message(), "Sicherungen von Tabelle in \"" + scratch_.Folder() +
                                   "\": Die Nummer 999999999999999999 ist vergeben, eine h\xF6"
                                   "here gibt es nicht. Bitte \"" +
                                   scratch_.InFolder(highest) + "\" entfernen");
    }
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{highest});
}

// Twenty-one records and the newest 20 stay; nothing that is not a record of the type is
// ever touched.
TEST_F(UndoRecordTest, PruningKeepsTheNewest20OfTheTypeAndRemovesNothingElse) {
    std::vector<std::string> planted;
    for (int number = 1; number <= 21; ++number) {
        planted.push_back(
            RecordFileName(ReportType::Table, number, {2024, 5, 1, 9, 5, 60 - number}));
    }
    const std::vector<std::string> foreign = {
        "Liste_000001_2020-01-01_00-00-00.twu", "Tabelle_2024-05-01_09-05-07.twr",
        "Tabelle_000001_2024-05-01_09-05-07.twu.tmp", "tabelle_000001_2000-01-01_00-00-00.twu",
        "Notizen.txt"};
    Plant(planted);
    Plant(foreign);
    std::filesystem::create_directory(
        std::filesystem::path(scratch_.InFolder("Tabelle_000099_1999-01-01_00-00-00.twu")));

    records_.Prune(lock_, ReportType::Table);

    std::set<std::string> expected(foreign.begin(), foreign.end());
    expected.insert("Tabelle_000099_1999-01-01_00-00-00.twu");
    expected.insert(planted.begin() + 1, planted.end());
    const std::vector<std::string> entries = FolderEntries();
    EXPECT_EQ(std::set<std::string>(entries.begin(), entries.end()), expected);
}

// The folders are made as needed; the application-data folder must exist. A record that
// cannot be written leaves nothing of itself.
TEST_F(UndoRecordTest, ARecordThatCannotBeWrittenLeavesNothing) {
    const std::string missing = scratch_.AppData() / "fehlt";
    UndoRecords nowhere(platform::SystemFiles(),
                        RecordPlace{[&] { return missing; }, [] { return test::kMay1st; }});
    try {
        nowhere.Create(lock_, ReportType::Table, RecordAction::Load, "x", {});
        ADD_FAILURE() << "no failure";
    } catch (const ERecordError& e) {
        EXPECT_EQ(e.Message(), "Ordner f\xFCr Sicherungen \"" +
                                   platform::JoinPath(missing, "TW-ReportDef-Saver") +
                                   "\": Ung\xFCltiger Dateiname");
    }
    EXPECT_FALSE(test::FileExists(missing));
    EXPECT_EQ(records_.NewestToUndo(ReportType::Table), std::nullopt);  // no folder yet
}

// /undo passes over records that were put back, and refuses one that is not ours.
TEST_F(UndoRecordTest, TheRecordToUndoIsTheNewestNotPutBack) {
    const std::string first = Create({});
    const std::string second = Create({});
    records_.Mark(lock_, second, RecordState::RolledBack);
    EXPECT_EQ(records_.NewestToUndo(ReportType::Table), first);
    Plant({"Tabelle_000003_2024-05-01_09-05-07.twu"}, "nicht von uns\r\n");
    EXPECT_THROW(records_.NewestToUndo(ReportType::Table), ERecordError);
}

}  // namespace
}  // namespace tw
