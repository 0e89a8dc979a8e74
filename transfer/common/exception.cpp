/*
 * Turns an I/O error code into the text its exception carries and keeps the number beside it; both
 * constructors get their wording from MessageFor, which is static and so can run before the base
 * is built.
 */
#include "exception.h"

#include "common_messages.h"

namespace tw {

EInOutError::EInOutError(int errorCode) : Exception(MessageFor(errorCode)), errorCode_(errorCode) {}

// The order of the inserts matters: code 5 with a.tmp gives "Dateizugriff verweigert. Die neue
// Datei liegt unter 'a.tmp'".
EInOutError::EInOutError(int errorCode, const std::string& keptFile)
    : Exception(MessageWith(messages::kNewFileKeptUnder, {MessageFor(errorCode), keptFile})),
      errorCode_(errorCode) {}

std::string EInOutError::MessageFor(int errorCode) {
    switch (errorCode) {
        case 2:
            return std::string(messages::kFileNotFound);
        case 3:
            return std::string(messages::kInvalidFileName);
        case 4:
            return std::string(messages::kTooManyOpenFiles);
        case 5:
            return std::string(messages::kFileAccessDenied);
        case 100:
            return std::string(messages::kReadBeyondEnd);
        case 101:
            return std::string(messages::kDiskFull);
        case 106:
            return std::string(messages::kInvalidNumericInput);
        // Other codes stay recognisable by number: 32 gives "E/A-Fehler 32".
        default:
            return MessageWith(messages::kInOutErrorNumber, {std::to_string(errorCode)});
    }
}

}  // namespace tw
