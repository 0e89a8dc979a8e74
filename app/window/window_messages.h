// The window's messages: its status texts, in plain words under the buttons, and its
// boxes (message_catalogue.h says how a list is written and read). A status text that
// ends in a file name takes the name's place from the text's "%s" (TextAround).
#pragma once

#include "message_catalogue.h"

namespace tw::messages {

// clang-format off
#define TW_WINDOW_MESSAGES(X) \
    X(kStatusSavedDefaultsOnly, "Gespeichert: nur Standardwerte, %s ist hier nicht eingerichtet.") \
    X(kStatusSavedIn, "Gespeichert: %s in %s.") \
    X(kStatusSavedInChosenFile, "Gespeichert: %s in die gewählte Datei.") \
    X(kStatusSavedInStandardOutput, "Gespeichert: %s in die Standardausgabe.") \
    X(kStatusLoadChangedNothing, "Nichts geändert: %s hatte dieses Layout schon.") \
    X(kStatusLoaded, "Geladen: %s in %s.") \
    X(kStatusLoadedWithoutRecord, "Geladen ohne Sicherung: %s in %s.") \
    X(kStatusOneChange, "1 Änderung") \
    X(kStatusChanges, "%s Änderungen") \
    X(kStatusUndoChangedNothing, "Nichts geändert: %s war schon so.") \
    X(kStatusUndone, "Rückgängig: %s wie %s") \
    X(kStatusUndoneWithoutRecord, "Rückgängig ohne Sicherung: %s wie %s") \
    X(kStatusAsBeforeLastStep, "vor dem letzten Schritt.") \
    X(kStatusAsBeforeLoadOf, "vor dem Laden von %s.") \
    X(kStatusAsAfterLoadOf, "nach dem Laden von %s.") \
    X(kStatusAsBeforeLoadOfChosenFile, "vor dem Laden der gewählten Datei.") \
    X(kStatusAsAfterLoadOfChosenFile, "nach dem Laden der gewählten Datei.") \
    X(kStatusAsBeforeLoadOfStandardInput, "vor dem Laden der Standardeingabe.") \
    X(kStatusAsAfterLoadOfStandardInput, "nach dem Laden der Standardeingabe.") \
    X(kStatusNotSaved, "Nicht gespeichert.") \
    X(kStatusNothingChanged, "Nichts geändert.") \
    X(kStatusPartlyChangedRecordKept, "Nur zum Teil geändert: Der nächste Start stellt %s wieder her.") \
    X(kStatusPartlyChanged, "Nur zum Teil geändert: %s ist nicht mehr wie vorher.") \
    X(kStatusStepRecovered, "Abgebrochenes %s zurückgenommen: %s ist wie vorher.") \
    X(kStatusStepsRecovered, "Abgebrochene Schritte zurückgenommen: %s sind wie vorher.") \
    X(kStatusStepPartlyRecovered, "Abgebrochenes %s nur zum Teil zurückgenommen: %s.") \
    X(kStatusRecordSetAside, "Beschädigte Sicherung von %s beiseitegelegt, nicht angewendet.") \
    X(kStatusStepNotRecovered, "Abgebrochenes bei %s nicht zurückgenommen.") \
    X(kStatusOtherInstanceBusy, "Ein anderes TW-ReportDef-Saver arbeitet gerade; der nächste Schritt holt Abgebrochenes zurück.") \
    X(kStatusStepsNotAllRecovered, "Abgebrochene Schritte nicht alle zurückgenommen; die Meldung sagt, was.") \
    X(kStatusFolderNotTaken, "Nicht übernommen: %s ist ein Ordner.") \
    X(kStatusFolderNotTakenWithoutName, "Nicht übernommen: Ein Ordner ist keine Layout-Datei.") \
    X(kAskLoadWithoutRecord, "%s\n\nOhne Sicherung laden? Dann lässt sich dieses Laden nicht rückgängig machen.") \
    X(kAskUndoWithoutRecord, "%s\n\nOhne Sicherung zurücknehmen? Dann lässt sich das nicht wieder rückgängig machen.") \
    X(kCannotStart, "Das Programm kann nicht starten.\n\n%s") \
    X(kWindowNotMade, "Das Fenster \"%s\" kann nicht erstellt werden.") \
    X(kWindowNotMadeBecause, "Das Fenster \"%s\" kann nicht erstellt werden. %s")
// clang-format on

TW_MESSAGE_CONSTANTS(TW_WINDOW_MESSAGES)
TW_MESSAGE_TABLE(kWindowMessages, TW_WINDOW_MESSAGES)

}  // namespace tw::messages
