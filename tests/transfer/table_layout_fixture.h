// A table layout as the host stores it: 38 slots naming their entry keys, with
// umlauts, a caption holding double quotes, attributes left out or stored empty, a slot
// that is missing and values that are no slot at all. Saving it must give
// fixtures/table-layout.twr byte for byte.
#pragma once

#include <string>

#include "test_registry.h"

namespace tw::test {

inline const std::string kSettings =
    "Software\\VB and VBA Program Settings\\Tarnwell\\2.0\\Settings\\";
inline const std::string kTableKey = kSettings + "Table\\";
inline const std::string kTableProperties = kTableKey + "Properties";

struct FixtureEntry {
    const char* slot;      // the value name in the properties key
    const char* slotText;  // nullptr: the slot is missing
    const char* fieldKey;  // entry key below Table; nullptr: no attributes stored
    const char* bold;      // nullptr: value missing
    const char* caption;
    const char* colWidth;
    const char* font;
    const char* fontSize;
};

// Windows-1252 bytes, written as escapes so the table reads the same in any editor.
inline const FixtureEntry kTableLayout[] = {
    {"0", "Nummer-1", "Nummer", "1", "Nr.", "4", "Arial", "8"},
    {"1", "Titel-1", "Titel", "1", "Titel", "30", "Arial", "10"},
    {"2", "Serie-1", "Serie", "0", "Serie", "20", "Arial", "8"},
    {"3", "Band-1", "Band", "0", "Bd.", "4", "Arial", "8"},
    {"4", "Zeichner-1", "Zeichner", "0", "Zeichner \"Stift\"", "15", "Times New Roman", "8"},
    {"5", "Texter-1", "Texter", "0", "Texter", "15", "Times New Roman", "8"},
    {"6", "Verlag-1", "Verlag", "0", "Verlag", "12", "Arial", "8"},
    {"7", "Jahr-1", "Jahr", "0", "Jahr", "5", "Arial", "8"},
    {"8", "Preis-1", "Preis", "0", "Preis (\x80)", "6", "Arial", "8"},
    {"9", "Zustand-1", "Zustand", "0", "Zustand", "8", "Arial", "8"},
    {"10", "K\xFCnstler-1", "K\xFCnstler", "1", "K\xFCnstler", "15", "Arial", "8"},
    {"11",
     "Gr\xF6\xDF"
     "e-1",
     "Gr\xF6\xDF"
     "e",
     "0",
     "Gr\xF6\xDF"
     "e (cm)",
     "6", "Arial", "8"},
    {"12",
     "\xDC"
     "bersetzer-0",
     "\xDC"
     "bersetzer",
     "0",
     "\xDC"
     "bersetzer",
     "15", "Arial", "8"},
    {"13", "Auflage-0", "Auflage", "0", "Aufl.", "5", "Arial", "8"},
    {"14", "Sprache-0", "Sprache", "0", "Sprache", "8", "Arial", "8"},
    {"15", "Format-0", "Format", "0", "Format", "8", "Arial", "8"},
    {"16", "Seiten-0", "Seiten", "0", "S.", "4", "Arial", "8"},
    {"17", "ISBN-0", "ISBN", "0", "ISBN", "13", "Courier New", "8"},
    {"18", "Kategorie-0", "Kategorie", nullptr, "Kategorie", nullptr, nullptr, nullptr},
    {"19", "Genre-0", "Genre", "", "Genre", "", "", ""},
    {"20", "Bemerkung-1", "Bemerkung", "  ", "", "40", "Arial", "8"},
    {"21", "Lagerort-0", "Lagerort", "0", nullptr, "10", "Arial", "8"},
    {"22", "Kaufdatum-0", "Kaufdatum", "0", "gekauft am", "10", "Arial", "8"},
    {"23", "Kaufpreis-0", "Kaufpreis", "0", "Kaufpreis", "6", "Arial", "8"},
    {"24", "Wert-10", "Wert", "0", "Wert", "6", "Arial", "8"},
    {"25", "Signiert-0", "Signiert", "0", "sign.", "3", "Wingdings", "8"},
    {"26", "Farbe-0", "Farbe", "0", "Farbe", "6", "Arial", "8"},
    {"27", "Einband-0", "Einband", "0", "Einband", "8", "Arial", "8"},
    {"28", "Reihe-0", "Reihe", "0", "Reihe", "10", "Arial", "8"},
    {"29", "Originaltitel-0", "Originaltitel", "0", "Originaltitel", "25", "Arial", "8"},
    {"30", "Kolorist-0", "Kolorist", "0", "Kolorist", "12", "Arial", "8"},
    {"31", "Letterer-0", "Letterer", "0", "Letterer", "12", "Arial", "8"},
    {"32", "Cover-0", "Cover", "0", "Cover", "8", "Arial", "8"},
    {"33", "Variante-0", "Variante", "0", "Variante", "8", "Arial", "8"},
    {"34", "Bewertung-0", "Bewertung", "1", "\x84Note\x93", "5", "Arial", "8"},
    {"35", "Gelesen-0", "Gelesen", "0", "gelesen?", "3", "Arial", "8"},
    {"36", "Ausgeliehen-0", "Ausgeliehen", "0", "an", "10", "Arial", "8"},
    {"37", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // Not slots: a save reads only "0" to "37".
    {"38", "Status-1", "Status", "1", "Status", "8", "Arial", "8"},
    {"07", "Status-1", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

inline void StoreTableLayout(TestRegistry& registry) {
    for (const FixtureEntry& e : kTableLayout) {
        if (e.slotText != nullptr) {
            registry.SetString(kTableProperties, e.slot, e.slotText);
        }
        if (e.fieldKey == nullptr) {
            continue;
        }
        const std::string key = kTableKey + e.fieldKey;
        registry.CreateKey(key);
        const std::pair<const char*, const char*> values[] = {{"Bold", e.bold},
                                                              {"Caption", e.caption},
                                                              {"ColWidth", e.colWidth},
                                                              {"Font", e.font},
                                                              {"FontSize", e.fontSize}};
        for (const auto& [name, text] : values) {
            if (text != nullptr) {
                registry.SetString(key, name, text);
            }
        }
    }
}

}  // namespace tw::test
