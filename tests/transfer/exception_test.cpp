// The messages reach the user as they are, so they are checked byte for byte.
#include "exception.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

struct MessageCase {
    int code;
    // Windows-1252 bytes, so \xFC stands for ü. A hex escape takes in every hex digit after it, so
    // the literal with \xF6 is split before "ffnete".
    const char* bytes;
};

TEST(EInOutErrorTest, MessagesAreTheFixedWindows1252Texts) {
    // Codes without a text of their own, such as 32, must give "E/A-Fehler " and the number.
    const MessageCase cases[] = {
        {2, "Datei nicht gefunden"},
        {3, "Ung\xFCltiger Dateiname"},
        {4,
         "Zu viele ge\xF6"
         "ffnete Dateien"},
        {5, "Dateizugriff verweigert"},
        {100, "Versuch hinter dem Dateiende zu lesen"},
        {101, "Zu wenig Speicherplatz"},
        {106, "Ung\xFCltige numerische Eingabe"},
        {6, "E/A-Fehler 6"},
        {32, "E/A-Fehler 32"},
        {105, "E/A-Fehler 105"},
        {112, "E/A-Fehler 112"},
        {123, "E/A-Fehler 123"},
    };
    for (const auto& c : cases) {
        const EInOutError error(c.code);
        EXPECT_EQ(error.Message(), c.bytes) << "code " << c.code;
        EXPECT_EQ(error.ErrorCode(), c.code);
    }
}

TEST(EInOutErrorTest, IsCaughtAsTheBaseException) {
    try {
        throw EInOutError(2);
    } catch (const Exception& e) {
        // what() gives a C string, so its text is compared, not its address.
        EXPECT_STREQ(e.what(), "Datei nicht gefunden");
    }
}

}  // namespace
}  // namespace tw
