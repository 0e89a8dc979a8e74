// The messages of save, load, undo and comparison: the undo records, a step that could
// not be put back, the recovery of a killed one, and /compare's lines
// (message_catalogue.h says how a list is written and read).
#pragma once

#include "message_catalogue.h"

namespace tw::messages {

// clang-format off
#define TW_OPERATIONS_MESSAGES(X) \
    X(kCouldNotReadKey, "Konnte Schlüssel '%s' nicht lesen") \
    X(kNoReportDefinition, "\"%s\" ist keine Layout-Datei dieses Programms") \
    X(kStandardInputNoReportDefinition, "Die Standardeingabe ist keine Layout-Datei dieses Programms") \
    X(kNotPutBackRecordKept, "%s. Auch das Zurücknehmen misslang (%s); den alten Stand hält \"%s\", der nächste Start stellt ihn wieder her") \
    X(kNotPutBackPartlyChanged, "%s. Auch das Zurücknehmen misslang (%s): Das Layout ist nur zum Teil geändert") \
    X(kLoadRecovered, "Abgebrochenes Laden von \"%s\" zurückgenommen: Report-Typ %s ist wie vorher.") \
    X(kLoadFromStandardInputRecovered, "Abgebrochenes Laden von Standardeingabe zurückgenommen: Report-Typ %s ist wie vorher.") \
    X(kStepRecovered, "Abgebrochenes %s zurückgenommen: Report-Typ %s ist wie vorher.") \
    X(kKeyKept, "Schlüssel \"%s\" bleibt: Er enthält, was nicht von hier stammt.") \
    X(kNoRecordForType, "Keine Sicherung für Report-Typ %s") \
    X(kRecordIncomplete, "Sicherung \"%s\" ist unvollständig") \
    X(kStepPartlyRecovered, "Abgebrochenes %s nur zum Teil zurückgenommen (%s). \"%s\" ist als teilweise vermerkt und wird nicht von selbst wieder angewendet.") \
    X(kLoadPartlyRecovered, "Abgebrochenes Laden von \"%s\" nur zum Teil zurückgenommen (%s). \"%s\" ist als teilweise vermerkt und wird nicht von selbst wieder angewendet.") \
    X(kLoadFromStandardInputPartlyRecovered, "Abgebrochenes Laden von Standardeingabe nur zum Teil zurückgenommen (%s). \"%s\" ist als teilweise vermerkt und wird nicht von selbst wieder angewendet.") \
    X(kRecordSetAside, "%s. Nicht angewendet; beiseitegelegt als \"%s\".") \
    X(kRecoveryNotChecked, "Ob ein Schritt abgebrochen wurde, ließ sich nicht prüfen (%s).") \
    X(kStepNotRecovered, "Report-Typ %s: Ein abgebrochener Schritt ließ sich nicht zurücknehmen (%s).") \
    X(kDefaultsOnlySaved, "Nur Standardwerte gespeichert: Report-Typ %s ist hier nicht eingerichtet.") \
    X(kRecordNumbersUsedUp, "Sicherungen von %s in \"%s\": Die Nummer %s ist vergeben, eine höhere gibt es nicht. Bitte \"%s\" entfernen") \
    X(kNoNameToSetAside, "Sicherung \"%s\": kein freier Name zum Beiseitelegen") \
    X(kRegistryNotOnDisk, "Die Registrierung ließ sich nicht auf die Festplatte schreiben") \
    X(kRecordLineMissing, "Sicherung \"%s\" ist unvollständig: Zeile %s fehlt") \
    X(kRecordLineBroken, "Sicherung \"%s\" ist beschädigt: Zeile %s ist keine gültige Zeile") \
    X(kRecordFailed, "Sicherung \"%s\": %s") \
    X(kNotOurRecord, "Sicherung \"%s\": keine Rückgängig-Datei von TW-ReportDef-Saver") \
    X(kNoRecordFolder, "Kein Ordner für Sicherungen: LOCALAPPDATA fehlt, und Windows nennt keinen lokalen Ordner für Anwendungsdaten") \
    X(kRecordFolderNameUnfit, "Ordner für Sicherungen \"%s\": Der Name enthält Zeichen, die die Codepage %s nicht kennt (hier mit Ersatzzeichen), und hat keine Kurzform ohne sie") \
    X(kRecordFolderFailed, "Ordner für Sicherungen \"%s\": %s") \
    X(kNewKeyLine, "Schlüssel %s: neu") \
    X(kValueLine, "Wert %s %s: %s -> %s") \
    X(kValueMissing, "(fehlt)") \
    X(kValueNoText, "(kein Text)")
// clang-format on

TW_MESSAGE_CONSTANTS(TW_OPERATIONS_MESSAGES)
TW_MESSAGE_TABLE(kOperationsMessages, TW_OPERATIONS_MESSAGES)

}  // namespace tw::messages
