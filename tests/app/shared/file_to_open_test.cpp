// Which lone argument is a file for the window, and how a name from outside reaches the
// ANSI code page: as it is, in its short form, or refused with the reason.
#include "file_to_open.h"

#include <gtest/gtest.h>

#include <string>

namespace tw::app {
namespace {

TEST(FileToOpenTest, AFullPathHasADriveAndSeparatorOrTwoSeparators) {
    const struct {
        const char16_t* name;
        bool full;
    } cases[] = {
        {u"C:\\Vorlagen\\tabelle.twr", true},
        {u"c:/vorlagen/tabelle.twr", true},
        {u"\\\\server\\vorlagen\\tabelle.twr", true},
        {u"//server/vorlagen/tabelle.twr", true},
        {u"\\\\?\\C:\\tabelle.twr", true},
        {u"C:tabelle.twr", false},  // the drive's working folder: relative
        {u"tabelle.twr", false},
        {u"Vorlagen\\tabelle.twr", false},
        {u"\\Vorlagen\\tabelle.twr", false},  // the working folder's drive: relative
        {u"\\\\\\x", false},
        {u"/load", false},
        {u"/?", false},
        {u"-q", false},
        {u"1:\\x", false},
        {u"C:", false},
        {u"", false},
    };
    for (const auto& c : cases) {
        const std::u16string name(c.name);
        EXPECT_EQ(IsFullPath(name), c.full) << std::string(name.begin(), name.end());
    }
}

// Natively a character below 256 is its own byte (Latin-1) and nothing above is held.
TEST(FileToOpenTest, ANameIsTakenAsItIsOrInItsShortFormOrRefusedSayingWhy) {
    platform::PathNameConversion shortNames;
    shortNames.shortForm = [](const std::u16string& name) -> std::optional<std::u16string> {
        if (name == u"C:\\\u0141ukasz\\Gr\u00FC\u00DFe.twr") {
            return u"C:\\UKASZ~1\\GRE~1.TWR";
        }
        return std::nullopt;
    };
    EXPECT_EQ(TakeName(u"C:\\Anna\\Gr\u00FC\u00DFe.twr", shortNames).name,
              "C:\\Anna\\Gr\xFC\xDF"
              "e.twr");
    EXPECT_EQ(TakeName(u"C:\\\u0141ukasz\\Gr\u00FC\u00DFe.twr", shortNames).name,
              "C:\\UKASZ~1\\GRE~1.TWR");

    const TakenName refused = TakeName(u"C:\\\u0141ukasz\\\u0141.twr", shortNames);
    EXPECT_EQ(refused.name, std::nullopt);
    EXPECT_EQ(refused.refusal,
              "Der Name \"C:\\?ukasz\\?.twr\" l\xE4sst sich nicht \xFC"
              "bernehmen: Er enth\xE4lt Zeichen, mit denen das Programm nicht arbeiten kann "
              "(hier mit Ersatzzeichen), und Windows kennt keine Kurzform ohne sie. Bitte die "
              "Datei umbenennen oder in einen Ordner mit einfacherem Namen kopieren.");
}

}  // namespace
}  // namespace tw::app
