// The hall's messages: the failures of file operations by their error code, and the
// lack of memory (message_catalogue.h says how a list is written and read).
#pragma once

#include "message_catalogue.h"

namespace tw::messages {

// clang-format off
#define TW_COMMON_MESSAGES(X) \
    X(kFileNotFound, "Datei nicht gefunden") \
    X(kInvalidFileName, "Ungültiger Dateiname") \
    X(kTooManyOpenFiles, "Zu viele geöffnete Dateien") \
    X(kFileAccessDenied, "Dateizugriff verweigert") \
    X(kReadBeyondEnd, "Versuch hinter dem Dateiende zu lesen") \
    X(kDiskFull, "Zu wenig Speicherplatz") \
    X(kInvalidNumericInput, "Ungültige numerische Eingabe") \
    X(kInOutErrorNumber, "E/A-Fehler %s") \
    X(kNewFileKeptUnder, "%s. Die neue Datei liegt unter '%s'") \
    X(kOutOfMemory, "Zu wenig Arbeitsspeicher")
// clang-format on

TW_MESSAGE_CONSTANTS(TW_COMMON_MESSAGES)
TW_MESSAGE_TABLE(kCommonMessages, TW_COMMON_MESSAGES)

}  // namespace tw::messages
