#include "exception.h"

namespace tw {

EInOutError::EInOutError(int errorCode) : Exception(MessageFor(errorCode)), errorCode_(errorCode) {}

EInOutError::EInOutError(int errorCode, const std::string& keptFile)
    : Exception(MessageFor(errorCode) + ". Die neue Datei liegt unter '" + keptFile + "'"),
      errorCode_(errorCode) {}

std::string EInOutError::MessageFor(int errorCode) {
    switch (errorCode) {
        case 2:
            return "Datei nicht gefunden";
        case 3:
            return "Ungültiger Dateiname";
        case 4:
            return "Zu viele geöffnete Dateien";
        case 5:
            return "Dateizugriff verweigert";
        case 100:
            return "Versuch hinter dem Dateiende zu lesen";
        case 101:
            return "Zu wenig Speicherplatz";
        case 106:
            return "Ungültige numerische Eingabe";
        default:
            return "E/A-Fehler " + std::to_string(errorCode);
    }
}

}  // namespace tw
