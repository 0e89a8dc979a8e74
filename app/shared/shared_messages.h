// The messages that both fronts show: a file name that cannot be taken (message_catalogue.h
// says how a list is written and read).
#pragma once

#include "message_catalogue.h"

namespace tw::messages {

// clang-format off
#define TW_SHARED_MESSAGES(X) \
    X(kNameNotTaken, "Der Name \"%s\" lässt sich nicht übernehmen: Er enthält Zeichen, mit denen das Programm nicht arbeiten kann (hier mit Ersatzzeichen), und Windows kennt keine Kurzform ohne sie. Bitte die Datei umbenennen oder in einen Ordner mit einfacherem Namen kopieren.")
// clang-format on

TW_MESSAGE_CONSTANTS(TW_SHARED_MESSAGES)
TW_MESSAGE_TABLE(kSharedMessages, TW_SHARED_MESSAGES)

}  // namespace tw::messages
