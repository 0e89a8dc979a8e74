// The error box's text: the message, with a full stop added only after a last byte
// above "." (0x2E), compared as an unsigned ANSI byte.
#include "error_box.h"

#include <gtest/gtest.h>

#include <string>

namespace tw::app::test {
namespace {

struct BoxTextCase {
    std::string message;
    std::string shown;
};

const BoxTextCase kCases[] = {
    {"Datei nicht gefunden", "Datei nicht gefunden."},
    {"E/A-Fehler 32", "E/A-Fehler 32."},
    {"Frage:", "Frage:."},
    {"Wirklich?", "Wirklich?."},
    {"a/", "a/."},
    {"Stra\xDF", "Stra\xDF."},  // above 127: a signed char would miss it
    {"Ung\xFCltiger Datentyp f\xFCr 'Bold'", "Ung\xFCltiger Datentyp f\xFCr 'Bold'"},
    {"Fertig.", "Fertig."},
    {"Halt!", "Halt!"},
    {"(so)", "(so)"},
    {"Bindestrich-", "Bindestrich-"},
    {"Komma,", "Komma,"},
    {"Leer ", "Leer "},
    {"", ""},
};

TEST(ErrorBoxTextTest, FullStopOnlyAfterALastByteAboveTheFullStop) {
    for (const BoxTextCase& c : kCases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(ErrorBoxText(c.message), c.shown);
    }
}

}  // namespace
}  // namespace tw::app::test
