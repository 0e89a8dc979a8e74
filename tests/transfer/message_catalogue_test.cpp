// Filling the catalogue's texts: the bytes every message is built of.
#include "message_catalogue.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

TEST(MessageWith, FillsEachInsertInOrder) {
    struct Case {
        std::string_view text;
        std::initializer_list<std::string_view> inserted;
        std::string expected;
    };
    const Case cases[] = {
        {"Konnte Daten für '%s' nicht setzen", {"Bold"}, "Konnte Daten für 'Bold' nicht setzen"},
        {"Wert %s %s: %s -> %s", {"a", "b", "c", "d"}, "Wert a b: c -> d"},
        {"%s. Nichts geändert", {"Fehler"}, "Fehler. Nichts geändert"},
        {"Ohne Einsatz.", {}, "Ohne Einsatz."},
        // An inserted text is not filled again: a file may be named "%s".
        {"Sicherung \"%s\": %s", {"%s.twu", "x"}, "Sicherung \"%s.twu\": x"},
        // A "%" that begins no "%s" is text, as in the help's "%APPDATA%" and "%HH".
        {"%APPDATA% und %HH: %s", {"ja"}, "%APPDATA% und %HH: ja"},
        // Inserts beyond the inserted texts stay, for TextAround.
        {"Gespeichert: %s in %s.", {"Liste"}, "Gespeichert: Liste in %s."},
        // More texts than inserts: the rest is not shown.
        {"E/A-Fehler %s", {"32", "überzählig"}, "E/A-Fehler 32"},
        {"", {"x"}, ""},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(MessageWith(each.text, each.inserted), each.expected) << each.text;
    }
}

TEST(TextAround, SplitsAtTheFirstInsert) {
    const TextParts named = TextAround("Gespeichert: Liste in %s.");
    EXPECT_EQ(named.before, "Gespeichert: Liste in ");
    EXPECT_EQ(named.after, ".");
    const TextParts first = TextAround("%s und %s");
    EXPECT_EQ(first.before, "");
    EXPECT_EQ(first.after, " und %s");
    const TextParts none = TextAround("Nichts geändert.");
    EXPECT_EQ(none.before, "Nichts geändert.");
    EXPECT_EQ(none.after, "");
}

}  // namespace
}  // namespace tw
