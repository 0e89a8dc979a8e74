// The status texts, byte for byte in Windows-1252, and how a long name gives way in them:
// shortened in the middle as little as the room asks, then left out.
#include "status_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tw::app {
namespace {

// Room for `width` characters: a stand-in for the label's two lines.
auto Room(std::size_t width) {
    // The width is captured by value, so the returned predicate stays valid after this call. The
    // limit is inclusive, and size() counts characters because each one is a single byte in
    // Windows-1252.
    return [width](const std::string& text) { return text.size() <= width; };
}

// `keep` counts the characters kept of the name, not the length of the result: the three dots come
// on top. Keeping 10 of the 11 characters of Vorlage.twr therefore gives 13. An odd count puts the
// extra character at the end, so 7 splits into 3 and 4, and 1 leaves nothing in front of the dots.
// The end is favoured because it carries the file extension.
TEST(StatusTextTest, ShortenedInMiddleKeepsTheLargerHalfAtTheEnd) {
    const struct {
        const char* name;
        std::size_t keep;
        const char* shown;
    } cases[] = {
        {"Vorlage.twr", 11, "Vorlage.twr"},  // as long as it is: whole
        {"Vorlage.twr", 20, "Vorlage.twr"},
        {"Vorlage.twr", 10, "Vorla...e.twr"},
        {"Vorlage.twr", 7, "Vor....twr"},
        {"Vorlage.twr", 2, "V...r"},
        {"ab", 1, "...b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShortenedInMiddle(c.name, c.keep), c.shown) << c.name << " " << c.keep;
    }
}

// A backslash, a slash and a colon all end the part before them, so a drive-relative path such as
// C:vorlage.twr loses its drive. A path without any of them comes back whole, and one that ends in
// a separator gives an empty part, which callers have to expect.
TEST(StatusTextTest, LastPartFollowsTheLastSeparatorOrDriveColon) {
    const struct {
        const char* path;
        const char* part;
    } cases[] = {
        {"C:\\Users\\Anna\\Vorlage.twr", "Vorlage.twr"},
        {"Z:/tmp/liste.twr", "liste.twr"},
        {"C:vorlage.twr", "vorlage.twr"},
        {"\\\\server\\share\\a b.twr", "a b.twr"},
        {"relativ.twr", "relativ.twr"},
        {"C:\\Ordner\\", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LastPart(c.path), c.part) << c.path;
    }
}

TEST(StatusTextTest, ANameGivesWayFirstShortenedThenLeftOut) {
    // The four fields are the text before the name, the name, the text after it, and the complete
    // sentence used when the name is left out. The first three joined give `whole`: 24 + 27 + 1 =
    // 52 characters.
    const StatusText status{"Gespeichert: Tabelle in ", "Eine-sehr-lange-Vorlage.twr", ".",
                            "Gespeichert: Tabelle in die gew\xE4hlte Datei."};
    const std::string whole = "Gespeichert: Tabelle in Eine-sehr-lange-Vorlage.twr.";
    EXPECT_EQ(FittedText(status, Room(whole.size())), whole);
    EXPECT_EQ(FittedText(status, Room(200)), whole);
    // One character too few: the fewest taken away, the most kept that fit.
    const std::string shortened = FittedText(status, Room(whole.size() - 1));
    // A room of 51 leaves 26 for the name after the fixed 25. Three go to the dots, so 23 are
    // kept: 11 in front and 12 at the end. Taking away four characters and adding three dots saves
    // exactly one.
    EXPECT_EQ(shortened, "Gespeichert: Tabelle in Eine-sehr-l...-Vorlage.twr.");
    EXPECT_EQ(shortened.size(), whole.size() - 1);
    // 36 - 25 leaves 11 for the name, so 8 are kept, 4 on each side. The fourth dot in a row
    // belongs to the extension.
    EXPECT_EQ(FittedText(status, Room(36)), "Gespeichert: Tabelle in Eine....twr.");
    // The smallest room that still shows the name: 24 + 5 + 1, with one character kept on each
    // side. At 29 a single kept character would fit, but the name is dropped instead.
    EXPECT_EQ(FittedText(status, Room(30)), "Gespeichert: Tabelle in E...r.");
    // Not even two characters of it: the text without it.
    EXPECT_EQ(FittedText(status, Room(29)), status.withoutName);
    // The text without the name is the last resort and is returned even where it does not fit: it
    // has 43 characters here.
    EXPECT_EQ(FittedText(status, Room(0)), status.withoutName);
}

// With an empty name there is nothing to shorten, so 16 characters come back for a room of 3. The
// first and last fields hold the same sentence, so both ways of building the text agree.
TEST(StatusTextTest, ATextWithoutANameIsShownWholeWhateverTheRoom) {
    const StatusText status{"Nichts ge\xE4ndert.", "", "", "Nichts ge\xE4ndert."};
    EXPECT_EQ(FittedText(status, Room(3)), "Nichts ge\xE4ndert.");
}

// Only the count matters to the texts: 0 selects the "Nichts geändert" wording, 1 the singular
// "Änderung", and larger counts the plural.
StepResult Changed(std::size_t changes) {
    StepResult result;
    result.changes = changes;
    return result;
}

// The action shows only when a single step was recovered. With two or more, the text speaks of
// "Schritte" and lists the report types in the order given, with "und" before the last.
RecoveredStep Recovered(ReportType type, RecordAction action) {
    RecoveredStep step;
    step.type = type;
    step.action = action;
    return step;
}

// What each action says, with every name that fits; the Windows-1252 bytes themselves.
TEST(StatusTextTest, EachActionSaysWhatItDidInPlainWords) {
    const SaveResult found{true};
    // False selects the text about default values, which leaves out the file name even though a
    // path is passed.
    const SaveResult notFound{false};
    // The flag picks "vor" (true) or "nach" (false) the load. Of the path only the last part is
    // shown.
    const UndoneLoad beforeLoad{true, "C:\\Vorlagen\\Vorlage.twr"};
    const UndoneLoad afterLoad{false, "C:\\Vorlagen\\Vorlage.twr"};
    // An empty path stands for standard input, unlike std::nullopt below, which means that nothing
    // is known about the load.
    const UndoneLoad beforeInput{true, ""};
    // Some literals below are split after a \x escape because the escape takes in every hex digit
    // that follows: in "R\xFCckg" the c would become part of the number.
    const struct {
        const char* what;
        StatusText status;
        std::string shown;
    } cases[] = {
        {"saved", SavedStatus("C:\\Vorlagen\\Vorlage.twr", ReportType::Table, found),
         "Gespeichert: Tabelle in Vorlage.twr."},
        {"saved to standard output", SavedStatus("", ReportType::Comic, found),
         "Gespeichert: Einzel-Comic in die Standardausgabe."},
        {"saved, not set up", SavedStatus("x.twr", ReportType::List, notFound),
         "Gespeichert: nur Standardwerte, Liste ist hier nicht eingerichtet."},
        {"loaded", LoadedStatus(ReportType::Table, Changed(5), RecordPolicy::Required),
         "Geladen: 5 \xC4nderungen in Tabelle."},
        {"loaded one", LoadedStatus(ReportType::List, Changed(1), RecordPolicy::Required),
         "Geladen: 1 \xC4nderung in Liste."},
        {"loaded without record",
         LoadedStatus(ReportType::Table, Changed(3), RecordPolicy::InMemory),
         "Geladen ohne Sicherung: 3 \xC4nderungen in Tabelle."},
        {"loaded, no change", LoadedStatus(ReportType::Table, Changed(0), RecordPolicy::Required),
         "Nichts ge\xE4ndert: Tabelle hatte dieses Layout schon."},
        {"undone", UndoneStatus(ReportType::Table, Changed(4), beforeLoad, RecordPolicy::Required),
         "R\xFC"
         "ckg\xE4ngig: Tabelle wie vor dem Laden von Vorlage.twr."},
        {"undo undone",
         UndoneStatus(ReportType::Table, Changed(4), afterLoad, RecordPolicy::Required),
         "R\xFC"
         "ckg\xE4ngig: Tabelle wie nach dem Laden von Vorlage.twr."},
        {"undone, standard input",
         UndoneStatus(ReportType::List, Changed(4), beforeInput, RecordPolicy::Required),
         "R\xFC"
         "ckg\xE4ngig: Liste wie vor dem Laden der Standardeingabe."},
        {"undone, records gone",
         UndoneStatus(ReportType::List, Changed(4), std::nullopt, RecordPolicy::Required),
         "R\xFC"
         "ckg\xE4ngig: Liste wie vor dem letzten Schritt."},
        {"undone without record",
         UndoneStatus(ReportType::Table, Changed(4), beforeLoad, RecordPolicy::InMemory),
         "R\xFC"
         "ckg\xE4ngig ohne Sicherung: Tabelle wie vor dem Laden von Vorlage.twr."},
        {"undone, no change",
         UndoneStatus(ReportType::Comic, Changed(0), beforeLoad, RecordPolicy::Required),
         "Nichts ge\xE4ndert: Einzel-Comic war schon so."},
        {"save failed", SaveFailedStatus(), "Nicht gespeichert."},
        {"nothing changed", NothingChangedStatus(), "Nichts ge\xE4ndert."},
        {"partly, with record", PartlyChangedStatus(ReportType::Table, true),
         "Nur zum Teil ge\xE4ndert: Der n\xE4"
         "chste Start stellt Tabelle wieder her."},
        {"partly, without record", PartlyChangedStatus(ReportType::List, false),
         "Nur zum Teil ge\xE4ndert: Liste ist nicht mehr wie vorher."},
        {"recovered a load", RecoveredStatus({Recovered(ReportType::Table, RecordAction::Load)}),
         "Abgebrochenes Laden zur\xFC"
         "ckgenommen: Tabelle ist wie vorher."},
        {"recovered an undo", RecoveredStatus({Recovered(ReportType::Comic, RecordAction::Undo)}),
         "Abgebrochenes R\xFC"
         "ckg\xE4ngig zur\xFC"
         "ckgenommen: Einzel-Comic ist wie vorher."},
        {"recovered two",
         RecoveredStatus({Recovered(ReportType::Table, RecordAction::Load),
                          Recovered(ReportType::List, RecordAction::Undo)}),
         "Abgebrochene Schritte zur\xFC"
         "ckgenommen: Tabelle und Liste sind wie vorher."},
        {"recovered three",
         RecoveredStatus({Recovered(ReportType::Table, RecordAction::Load),
                          Recovered(ReportType::List, RecordAction::Load),
                          Recovered(ReportType::Comic, RecordAction::Load)}),
         "Abgebrochene Schritte zur\xFC"
         "ckgenommen: Tabelle, Liste und Einzel-Comic sind wie vorher."},
        {"a folder dropped", FolderNotTakenStatus("C:\\Users\\Anna\\Vorlagen"),
         "Nicht \xFC"
         "bernommen: Vorlagen ist ein Ordner."},
        {"a drive dropped", FolderNotTakenStatus("D:\\"),
         "Nicht \xFC"
         "bernommen: Ein Ordner ist keine Layout-Datei."},
    };
    // A room of 1000 is wider than any text here, so the wording is tested without shortening.
    for (const auto& c : cases) {
        EXPECT_EQ(FittedText(c.status, Room(1000)), c.shown) << c.what;
    }
}

// Every text that names a file has a text without it, for a room too small for any of
// the name.
TEST(StatusTextTest, EveryNamedTextHasOneWithoutTheName) {
    const std::string name = "C:\\Vorlagen\\Vorlage.twr";
    // The count passed along with this below must not be 0, or the text would say that nothing
    // changed and not mention the load.
    const UndoneLoad undone{true, name};
    const struct {
        StatusText status;
        std::string withoutName;
    } cases[] = {
        {SavedStatus(name, ReportType::Table, SaveResult{true}),
         "Gespeichert: Tabelle in die gew\xE4hlte Datei."},
        {UndoneStatus(ReportType::Table, Changed(1), undone, RecordPolicy::Required),
         "R\xFC"
         "ckg\xE4ngig: Tabelle wie vor dem Laden der gew\xE4hlten Datei."},
        {FolderNotTakenStatus(name),
         "Nicht \xFC"
         "bernommen: Ein Ordner ist keine Layout-Datei."},
    };
    for (const auto& c : cases) {
        // The status already holds the last part of the path, so FittedText shortens only that and
        // never sees the folders.
        EXPECT_EQ(c.status.name, "Vorlage.twr");
        EXPECT_EQ(FittedText(c.status, Room(0)), c.withoutName);
    }
}

}  // namespace
}  // namespace tw::app
