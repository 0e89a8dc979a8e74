// The file layer's messages: the lock between two instances (message_catalogue.h says
// how a list is written and read).
#pragma once

#include "message_catalogue.h"

namespace tw::messages {

// clang-format off
#define TW_FILES_MESSAGES(X) \
    X(kLockBusy, "Ein anderes TW-ReportDef-Saver arbeitet gerade an den Layouts (%s Sekunden gewartet). Bitte später noch einmal versuchen") \
    X(kLockBusyOneSecond, "Ein anderes TW-ReportDef-Saver arbeitet gerade an den Layouts (1 Sekunde gewartet). Bitte später noch einmal versuchen") \
    X(kLockCannotBeMade, "Die Sperre gegen ein zweites TW-ReportDef-Saver lässt sich nicht anlegen (Fehler %s)") \
    X(kLockWithoutLocalFolder, "Die Sperre gegen ein zweites TW-ReportDef-Saver lässt sich nicht anlegen: LOCALAPPDATA fehlt, und Windows nennt keinen lokalen Ordner für Anwendungsdaten")
// clang-format on

TW_MESSAGE_CONSTANTS(TW_FILES_MESSAGES)
TW_MESSAGE_TABLE(kFilesMessages, TW_FILES_MESSAGES)

}  // namespace tw::messages
