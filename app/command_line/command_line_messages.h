// The command line's messages: the usage errors and the help, what a run tells on
// standard output and standard error, /type Alle's and the log's
// (message_catalogue.h says how a list is written and read). The help (kUsage) is one
// text of whole lines.
#pragma once

#include "message_catalogue.h"

namespace tw::messages {

// clang-format off
#define TW_COMMAND_LINE_MESSAGES(X) \
    X(kUnexpectedArgument, "Unerwartetes Argument \"%s\".") \
    X(kSwitchTwice, "Der Schalter %s steht doppelt.") \
    X(kFileNameMissing, "Nach %s fehlt der Dateiname.") \
    X(kReportTypeMissing, "Nach %s fehlt der Report-Typ.") \
    X(kLogFileNameMissing, "Nach %s fehlt der Dateiname des Protokolls.") \
    X(kLogFileNameEmpty, "Nach %s steht \"\" statt eines Dateinamens.") \
    X(kUnknownSwitch, "Unbekannter Schalter \"%s\".") \
    X(kUnknownReportType, "Unbekannter Report-Typ \"%s\": erlaubt sind Tabelle, Liste, Einzel-Comic und Alle (oder Table, List, Comic, All).") \
    X(kNoAction, "Es fehlt /save, /load, /undo oder /compare.") \
    X(kActionsExcludeEachOther, "/%s und /%s schließen einander aus.") \
    X(kNoBackupOnlyForLoadAndUndo, "/nobackup gilt nur für /load und /undo.") \
    X(kOnceOnlyForLoad, "/once gilt nur für /load.") \
    X(kOnceNeedsFile, "/once braucht eine Datei, nicht \"\".") \
    X(kCreateOnlyForLoadAndCompare, "/create gilt nur für /load und /compare.") \
    X(kUndoOnlyForOneType, "/undo gilt nur für einen Report-Typ, nicht für /type Alle.") \
    X(kAllTypesNeedFolder, "Mit /type Alle steht nach /%s ein Ordner, nicht \"\".") \
    X(kArgumentNotInCodePage, "Argument %s enthält Zeichen, die die Codepage %s nicht kennt: \"%s\" (hier mit Ersatzzeichen).") \
    X(kSaved, "Gespeichert: Report-Typ %s -> \"%s\", %s") \
    X(kSavedToStandardOutput, "Gespeichert: Report-Typ %s -> Standardausgabe, %s") \
    X(kLoaded, "Geladen: \"%s\" -> Report-Typ %s, %s") \
    X(kLoadedFromStandardInput, "Geladen: Standardeingabe -> Report-Typ %s, %s") \
    X(kCompared, "Verglichen: \"%s\" -> Report-Typ %s, %s") \
    X(kComparedFromStandardInput, "Verglichen: Standardeingabe -> Report-Typ %s, %s") \
    X(kBroughtBack, "Zurückgeholt: \"%s\" -> Report-Typ %s, %s") \
    X(kNoChange, "keine Änderung.") \
    X(kOneChange, "1 Änderung.") \
    X(kChanges, "%s Änderungen.") \
    X(kOneLine, "1 Zeile.") \
    X(kLines, "%s Zeilen.") \
    X(kAlreadyApplied, "Übersprungen: \"%s\" -> Report-Typ %s, schon angewendet.") \
    X(kLoadedNotMarked, "Geladen, aber nicht als angewendet vermerkt: %s") \
    X(kNothingLoadedTryNoBackup, "%s. Nichts geladen; ohne Sicherung laden mit /nobackup") \
    X(kNothingUndoneTryNoBackup, "%s. Nichts zurückgenommen; ohne Sicherung zurücknehmen mit /undo /nobackup") \
    X(kNothingChangedAfter, "%s. Nichts geändert") \
    X(kTypeSkipped, "Report-Typ %s übersprungen: \"%s\" nicht gefunden.") \
    X(kNoTypeFile, "Im Ordner \"%s\" fehlen Tabelle.twr, Liste.twr und Einzel-Comic.twr.") \
    X(kTypeHeading, "Report-Typ %s:") \
    X(kLogNotWritten, "Warnung: Protokoll \"%s\" nicht geschrieben: %s") \
    X(kLogNotWrittenUnnamed, "Warnung: Protokoll nicht geschrieben.") \
    X(kUsage, \
        "TW-ReportDef-Saver: das Report-Layout eines Report-Typs zwischen Registry und Datei kopieren.\r\n" \
        "\r\n" \
        "Aufruf:\r\n" \
        "  TW-ReportDef-Saver.exe /save DATEI [/type TYP] [/q]\r\n" \
        "  TW-ReportDef-Saver.exe /load DATEI [/type TYP] [/once] [/create] [/nobackup]\r\n" \
        "                         [/q]\r\n" \
        "  TW-ReportDef-Saver.exe /undo [/type TYP] [/nobackup] [/q]\r\n" \
        "  TW-ReportDef-Saver.exe /compare DATEI [/type TYP] [/create] [/q]\r\n" \
        "  TW-ReportDef-Saver.exe /?\r\n" \
        "Jeder Aufruf außer /? nimmt auch /log PROTOKOLL.\r\n" \
        "\r\n" \
        "  /save DATEI    speichert das Layout des Report-Typs aus der Registry in DATEI\r\n" \
        "  /load DATEI    lädt DATEI als Layout des Report-Typs in die Registry: ganz\r\n" \
        "                 oder gar nicht, nach einer Sicherung dessen, was es ändert\r\n" \
        "  /undo          nimmt zurück, was die neueste Sicherung des Report-Typs hält,\r\n" \
        "                 nach einer Sicherung des jetzigen Stands (ein zweites /undo\r\n" \
        "                 nimmt das erste zurück)\r\n" \
        "  /compare DATEI zeigt, was /load DATEI ändern würde, und ändert nichts\r\n" \
        "  /type TYP      Tabelle, Liste oder Einzel-Comic (auch Table, List, Comic);\r\n" \
        "                 ohne /type: Tabelle. Alle (All): jeder Report-Typ mit seiner\r\n" \
        "                 Datei im Ordner DATEI: Tabelle.twr, Liste.twr, Einzel-Comic.twr\r\n" \
        "  /once          lädt DATEI nur, wenn ihr Inhalt diesem Report-Typ noch nicht\r\n" \
        "                 mit /once geladen wurde; sonst \"schon angewendet\", Exit-Code 0\r\n" \
        "  /create        legt mit /load oder /compare den Schlüssel des Report-Typs an,\r\n" \
        "                 wo Tarnwell ihn nicht angelegt hat (/undo entfernt ihn wieder)\r\n" \
        "  /nobackup      ohne Sicherung: Der alte Stand bleibt nur im Speicher. Ein\r\n" \
        "                 Fehler beim Schreiben wird zurückgenommen, ein Abbruch des\r\n" \
        "                 Programms nicht.\r\n" \
        "  /q             keine Meldung bei Erfolg\r\n" \
        "  /log PROTOKOLL hängt eine Zeile über den Aufruf an die Datei PROTOKOLL an\r\n" \
        "  /?             diese Hilfe (auch -h, --help)\r\n" \
        "\r\n" \
        "DATEI gilt, wie sie dasteht: relativ zum Arbeitsordner, ohne ergänzte Endung.\r\n" \
        "\"\" steht für die Standardausgabe (/save) bzw. die Standardeingabe (/load,\r\n" \
        "/compare).\r\n" \
        "Schalter beginnen mit / oder -, groß oder klein geschrieben.\r\n" \
        "Ohne Argumente öffnet sich das Fenster.\r\n" \
        "\r\n" \
        "Sicherungen: in %LOCALAPPDATA%\\TW-ReportDef-Saver\\Sicherungen, nur für\r\n" \
        "diesen Computer, je Report-Typ die neuesten 20. Jede hält den alten Stand\r\n" \
        "genau dessen, was ein Laden oder /undo ändert. Ein Laden, das nichts ändert,\r\n" \
        "schreibt nichts und legt keine Sicherung an. Schlägt ein Schreiben fehl, ist\r\n" \
        "alles wieder wie vorher; ein abgebrochenes Laden nimmt der nächste Start des\r\n" \
        "Programms zurück. Eine beschädigte Sicherung wendet er nicht an, er legt sie\r\n" \
        "beiseite (Endung .abgelehnt) und sagt es. Zwei Programme zugleich warten\r\n" \
        "aufeinander (höchstens 5 Sekunden).\r\n" \
        "\r\n" \
        "/compare schreibt je Änderung eine Zeile auf die Standardausgabe, etwa\r\n" \
        "  Schlüssel \"Neu\": neu\r\n" \
        "  Wert \"Properties\" \"0\": \"Nummer-1\" -> \"Nummer-2\"\r\n" \
        "  Wert \"Nummer\" \"Bold\": (fehlt) -> \"1\"\r\n" \
        "Schlüssel heißen relativ zum Report-Typ; (kein Text) ist ein Wert, der kein\r\n" \
        "Text ist. In \"...\" stehen \\\\ \\\" \\r \\n \\t für \\ \" CR LF Tab, \\xHH für jedes\r\n" \
        "andere Byte unter 20 (hex) und 7F.\r\n" \
        "\r\n" \
        "/type Alle: /save schreibt alle drei Dateien; /load und /compare nehmen jede,\r\n" \
        "die es gibt, und nennen jede fehlende (fehlen alle, ist das ein Fehler).\r\n" \
        "/compare schreibt vor die Zeilen jedes Typs eine Zeile wie \"Report-Typ Liste:\".\r\n" \
        "\r\n" \
        "/log: je Report-Typ eine Zeile, die Felder durch Tabulatoren getrennt: Zeit,\r\n" \
        "Computer, Benutzer, Aktion, Report-Typ, Datei, Exit-Code, Änderungen, Meldung.\r\n" \
        "Tabulator, Zeilenumbruch, andere Steuerzeichen und % stehen als %HH (hex).\r\n" \
        "\r\n" \
        "Exit-Code: 0 erledigt (/compare: keine Änderung), 1 Vorgang fehlgeschlagen,\r\n" \
        "2 falscher Aufruf, 3 /compare: Änderungen gefunden. Bei /type Alle der\r\n" \
        "schlechteste: 1 vor 3 vor 0.\r\n")
// clang-format on

TW_MESSAGE_CONSTANTS(TW_COMMAND_LINE_MESSAGES)
TW_MESSAGE_TABLE(kCommandLineMessages, TW_COMMAND_LINE_MESSAGES)

}  // namespace tw::messages
