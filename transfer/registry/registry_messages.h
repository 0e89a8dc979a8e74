// The registry's messages: a value or key that could not be read, written or removed
// (message_catalogue.h says how a list is written and read).
#pragma once

#include "message_catalogue.h"

namespace tw::messages {

// clang-format off
#define TW_REGISTRY_MESSAGES(X) \
    X(kCouldNotSetData, "Konnte Daten für '%s' nicht setzen") \
    X(kCouldNotGetData, "Konnte Daten für '%s' nicht holen") \
    X(kCouldNotDeleteData, "Konnte Daten für '%s' nicht löschen") \
    X(kInvalidDataType, "Ungültiger Datentyp für '%s'") \
    X(kCouldNotMakeKey, "Konnte Schlüssel '%s' nicht anlegen") \
    X(kCouldNotDeleteKey, "Konnte Schlüssel '%s' nicht löschen")
// clang-format on

TW_MESSAGE_CONSTANTS(TW_REGISTRY_MESSAGES)
TW_MESSAGE_TABLE(kRegistryMessages, TW_REGISTRY_MESSAGES)

}  // namespace tw::messages
