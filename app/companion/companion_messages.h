// The console companion's messages, on standard error. The companion links no runtime,
// so its list is of plain wide character arrays, written and read as the other rooms'
// lists are (transfer/common/message_catalogue.h): one line per message, "%s" where the
// companion inserts a piece.
#pragma once

namespace tw::messages {

struct CompanionCatalogueEntry {
    const char* name;
    const wchar_t* text;
};

// clang-format off
#define TW_COMPANION_MESSAGES(X) \
    X(kOwnNameTooLong, "TW-ReportDef-Saver.com: Der eigene Dateiname ist zu lang.") \
    X(kCompanionLineTooLong, "TW-ReportDef-Saver.com: Die Befehlszeile ist zu lang.") \
    X(kProgramNotStarted, "TW-ReportDef-Saver.com: Konnte \"%s\" nicht starten.") \
    X(kWindowsErrorNumber, "Windows-Fehler %s.")
// clang-format on

#define TW_COMPANION_CONSTANT(name, text) inline constexpr wchar_t name[] = L"" text;
#define TW_COMPANION_ENTRY(name, text) CompanionCatalogueEntry{#name, name},
TW_COMPANION_MESSAGES(TW_COMPANION_CONSTANT)
inline constexpr CompanionCatalogueEntry kCompanionMessages[] = {
    TW_COMPANION_MESSAGES(TW_COMPANION_ENTRY)};

}  // namespace tw::messages
