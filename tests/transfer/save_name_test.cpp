// Which name a save replaces, as Windows shows each kind of target: the decision alone,
// fed with what the system says of the target, so that the Windows rule is stated here
// natively as well (Wine shows neither a reparse tag nor a drive spelled out in full).
#include "save_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tw::platform {
namespace {

constexpr std::size_t kAnsiLongest = 259;  // MAX_PATH - 1

struct NameCase {
    const char* what;
    std::string given;
    TargetFacts facts;
    SaveName expected;
};

TargetFacts Windows(bool symbolicLink, std::optional<std::string> finalName,
                    bool finalIsGiven = false) {
    return {false, symbolicLink, std::move(finalName), finalIsGiven, kAnsiLongest};
}

TargetFacts Wine(std::optional<std::string> finalName, bool finalIsGiven = false) {
    return {true, false, std::move(finalName), finalIsGiven, kAnsiLongest};
}

TEST(SaveNameTest, TheGivenNameIsKeptUnlessTheTargetIsASymbolicLink) {
    const std::string longFinal = "C:\\" + std::string(252, 'f') + "\\l.twr";     // 262
    const std::string longestFinal = "C:\\" + std::string(249, 'f') + "\\l.twr";  // 259
    const NameCase cases[] = {
        // Windows: what resolving would spell out differently is kept as given.
        {"subst drive",
         "S:\\layout.twr",
         Windows(false, "C:\\Daten\\Abteilung\\layout.twr"),
         {"S:\\layout.twr", false}},
        {"mapped drive",
         "M:\\layout.twr",
         Windows(false, "\\\\server\\share\\layout.twr"),
         {"M:\\layout.twr", false}},
        {"8.3 name",
         "C:\\PROGRA~1\\TW\\LAYOUT~1.TWR",
         Windows(false, "C:\\Program Files\\TW\\layout-lang.twr"),
         {"C:\\PROGRA~1\\TW\\LAYOUT~1.TWR", false}},
        {"junction in the folder",
         "C:\\Berichte\\layout.twr",
         Windows(false, "D:\\Archiv\\Berichte\\layout.twr"),
         {"C:\\Berichte\\layout.twr", false}},
        {"plain file, not asked",
         "layout.twr",
         Windows(false, std::nullopt),
         {"layout.twr", false}},
        {"missing file", "C:\\neu.twr", Windows(false, std::nullopt), {"C:\\neu.twr", false}},
        // Windows: a target that is itself a symbolic link is followed to its file.
        {"symbolic link",
         "C:\\Users\\u\\layout.twr",
         Windows(true, "D:\\Ablage\\layout.twr"),
         {"D:\\Ablage\\layout.twr", false}},
        {"symbolic link to a share",
         "C:\\layout.twr",
         Windows(true, "\\\\server\\share\\layout.twr"),
         {"\\\\server\\share\\layout.twr", false}},
        {"symbolic link, final name of 259",
         "C:\\l.twr",
         Windows(true, longestFinal),
         {longestFinal, false}},
        {"symbolic link, final name too long",
         "C:\\l.twr",
         Windows(true, longFinal),
         {"C:\\l.twr", true}},
        {"symbolic link that leads nowhere",
         "C:\\l.twr",
         Windows(true, std::nullopt),
         {"C:\\l.twr", true}},
        {"symbolic link to itself by name",
         "C:\\l.twr",
         Windows(true, "C:\\L.TWR", true),
         {"C:\\l.twr", false}},
        // Wine: the name it resolves, wherever it differs.
        {"Wine, link seen as a file",
         "Z:\\tmp\\link.twr",
         Wine("Z:\\tmp\\real\\layout.twr"),
         {"Z:\\tmp\\real\\layout.twr", false}},
        {"Wine, long final name", "l.twr", Wine(longFinal), {longFinal, false}},
        {"Wine, same file", "layout.twr", Wine("Z:\\tmp\\layout.twr", true), {"layout.twr", false}},
        {"Wine, missing file", "Z:\\tmp\\neu.twr", Wine(std::nullopt), {"Z:\\tmp\\neu.twr", false}},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SaveName chosen = ChooseSaveName(c.given, c.facts);
        EXPECT_EQ(chosen.name, c.expected.name);
        EXPECT_EQ(chosen.inPlace, c.expected.inPlace);
    }
}

}  // namespace
}  // namespace tw::platform
