// The save, against the registry of the platform: the in-memory store natively, the
// real registry of a throwaway Wine prefix on Windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "exception.h"
#include "fault_injection.h"
#include "file_conditions.h"
#include "line_helpers.h"
#include "report_transfer.h"
#include "save_road.h"
#include "scope_exit.h"
#include "table_layout_fixture.h"
#include "temp_folder.h"
#include "temp_names.h"
#include "temp_owner.h"
#include "test_registry.h"
#include "text_file.h"

namespace tw {
namespace {

using test::kTableKey;
using test::kTableProperties;
using test::Line;
using test::Lines;

class ReportSaveTest : public ::testing::Test {
  protected:
    std::vector<std::string> SaveLines(ReportType type = ReportType::Table) {
        transfer.Save(target, type);
        return Lines(test::ReadFileBytes(target));
    }

    // Saves, expecting the message of the exception it must stop with.
    std::string SaveFailure(const std::string& fileName, ReportType type = ReportType::Table) {
        return SaveFailureOf(transfer, fileName, type);
    }
    static std::string SaveFailureOf(ReportTransfer& saving, const std::string& fileName,
                                     ReportType type = ReportType::Table) {
        try {
            saving.Save(fileName, type);
        } catch (const Exception& e) {
            return e.Message();
        }
        ADD_FAILURE() << "the save did not fail";
        return {};
    }

    test::TestRegistry registry;
    test::TempFolder folder;
    std::string target = folder / "layout.twr";
    ReportTransfer transfer{registry.Store()};
};

TEST_F(ReportSaveTest, RealisticTableLayoutGivesTheExpectedFileByteForByte) {
    test::StoreTableLayout(registry);
    EXPECT_TRUE(transfer.Save(target, ReportType::Table).propertiesKeyFound);
    EXPECT_EQ(test::ReadFileBytes(target),
              test::ReadFileBytes(test::FixturePath("table-layout.twr")));
}

TEST_F(ReportSaveTest, WithoutPropertiesKeyEveryTypeGives38DefaultLines) {
    const struct {
        ReportType type;
        const char* fontSize;
    } cases[] = {{ReportType::Table, "8"}, {ReportType::List, "10"}, {ReportType::Comic, "12"}};
    for (const auto& c : cases) {
        std::string expected;
        for (int slot = 0; slot < 38; ++slot) {
            expected +=
                Line({std::to_string(slot), "", "", "0", "", "2", "Comic Sans MS", c.fontSize});
        }
        EXPECT_FALSE(transfer.Save(target, c.type).propertiesKeyFound) << c.fontSize;
        EXPECT_EQ(test::ReadFileBytes(target), expected) << "font size " << c.fontSize;
        EXPECT_FALSE(registry.KeyExists(kTableKey)) << "a save never writes to the registry";
    }
    // A properties key without slots is a report type set up and still empty: the same
    // lines, but found.
    registry.CreateKey(kTableProperties);
    EXPECT_TRUE(transfer.Save(target, ReportType::Table).propertiesKeyFound);
    EXPECT_EQ(Lines(test::ReadFileBytes(target)).size(), 38u);
}

// Where the attributes of slot 0 come from, for each form of slot text. A slot text
// without a key names the path ending in "Table\": the report type key itself.
TEST_F(ReportSaveTest, SlotTextNamesTheEntryKeyAtItsFirstHyphen) {
    const struct {
        const char* slotText;
        const char* fieldKey;
        const char* flag;
        std::string attributesKey;
    } cases[] = {
        {"Abc-1", "Abc", "1", kTableKey + "Abc"},
        {"Abc-10", "Abc", "1", kTableKey + "Abc"},
        {"Abc-Def-1", "Abc", "D", kTableKey + "Abc"},
        {"Abc", "", "A", kTableKey},
        {"Abc-", "Abc", "", kTableKey + "Abc"},
        {"-1", "", "1", kTableKey},
        {"", "", "", kTableKey},
    };
    registry.SetString(kTableKey + "Abc", "Caption", "from Abc");
    registry.SetString(kTableKey + "Abc-Def", "Caption", "from Abc-Def");
    registry.SetString(kTableKey, "Caption", "from the type key");
    for (const auto& c : cases) {
        registry.SetString(kTableProperties, "0", c.slotText);
        const std::string caption = c.attributesKey == kTableKey ? "from the type key" : "from Abc";
        EXPECT_EQ(SaveLines()[0],
                  Line({"0", c.fieldKey, c.flag, "0", caption, "2", "Comic Sans MS", "8"}))
            << "slot text " << c.slotText;
    }
}

TEST_F(ReportSaveTest, EmptyValuesTakeTheirDefaultsButBlanksAndCaptionsStay) {
    registry.SetString(kTableProperties, "0", "Abc-1");
    registry.SetString(kTableProperties, "1", "Xyz-1");
    for (const char* name : {"Bold", "Caption", "ColWidth", "Font", "FontSize"}) {
        registry.SetString(kTableKey + "Abc", name, "");
        registry.SetString(kTableKey + "Xyz", name, " ");
    }
    for (const char* typeKey : {"List\\", "Comic\\"}) {
        registry.SetString(test::kSettings + typeKey + "Properties", "0", "Abc-1");
        for (const char* name : {"Bold", "Caption", "ColWidth", "Font", "FontSize"}) {
            registry.SetString(test::kSettings + typeKey + "Abc", name, "");
        }
    }
    const std::vector<std::string> lines = SaveLines();
    EXPECT_EQ(lines[0], Line({"0", "Abc", "1", "0", "", "2", "Comic Sans MS", "8"}));
    EXPECT_EQ(lines[1], Line({"1", "Xyz", "1", " ", " ", " ", " ", " "}));
    EXPECT_EQ(SaveLines(ReportType::List)[0],
              Line({"0", "Abc", "1", "0", "", "2", "Comic Sans MS", "10"}));
    EXPECT_EQ(SaveLines(ReportType::Comic)[0],
              Line({"0", "Abc", "1", "0", "", "2", "Comic Sans MS", "12"}));
}

TEST_F(ReportSaveTest, ListReportReadsItsOwnKeysAndStillWritesColWidth) {
    const std::string listKey = std::string(test::kSettings) + "List\\";
    registry.SetString(listKey + "Properties", "5", "Titel-1");
    registry.SetString(listKey + "Titel", "ColWidth", "33");
    registry.SetString(kTableKey + "Titel", "ColWidth", "99");
    EXPECT_EQ(SaveLines(ReportType::List)[5],
              Line({"5", "Titel", "1", "0", "", "33", "Comic Sans MS", "10"}));
}

// A value of the wrong type stops the save. The file the user had stays as it was, no
// temporary file is left behind, and nothing stays open: the next save goes through.
TEST_F(ReportSaveTest, WrongValueTypeStopsTheSaveAndKeepsTheOldFile) {
    test::StoreTableLayout(registry);
    registry.SetRaw(kTableKey + "Zustand", "Bold", kRegDword, std::string("\x01\0\0\0", 4));
    const std::string oldBytes = "\"0\",\"old\"\r\nnot a layout at all\r\n";
    test::WriteFileBytes(target, oldBytes);

    EXPECT_EQ(SaveFailure(target), "Ung\xFCltiger Datentyp f\xFCr 'Bold'");
    EXPECT_EQ(test::ReadFileBytes(target), oldBytes);
    EXPECT_EQ(test::FolderEntries(folder.Path()), std::vector<std::string>{"layout.twr"});
    EXPECT_EQ(transfer.Entry().Position, "9") << "stopped in the slot of Zustand";

    registry.SetString(kTableKey + "Zustand", "Bold", "0");
    transfer.Save(target, ReportType::Table);
    EXPECT_EQ(test::ReadFileBytes(target),
              test::ReadFileBytes(test::FixturePath("table-layout.twr")));
    EXPECT_EQ(test::FolderEntries(folder.Path()), std::vector<std::string>{"layout.twr"});
}

TEST_F(ReportSaveTest, FailedSaveToANewNameCreatesNoFile) {
    registry.SetString(kTableProperties, "0", "Abc-1");
    registry.SetRaw(kTableKey + "Abc", "FontSize", kRegBinary, "\x08");
    EXPECT_EQ(SaveFailure(target), "Ung\xFCltiger Datentyp f\xFCr 'FontSize'");
    EXPECT_TRUE(test::FolderEntries(folder.Path()).empty());
}

TEST_F(ReportSaveTest, SlotOfTheWrongTypeIsNamedInTheMessage) {
    registry.SetRaw(kTableProperties, "3", kRegDword, std::string("\x07\0\0\0", 4));
    EXPECT_EQ(SaveFailure(target), "Ung\xFCltiger Datentyp f\xFCr '3'");
}

TEST_F(ReportSaveTest, TargetThatCannotBeWrittenFailsBeforeAnythingIsRead) {
    const struct {
        const char* what;
        std::string fileName;
        const char* message;
    } cases[] = {
        {"missing folder", folder / "no such folder/layout.twr", "Ung\xFCltiger Dateiname"},
        {"a folder", folder.Path().string(), "Dateizugriff verweigert"},
    };
    // A value of the wrong type would stop a save that got as far as reading.
    registry.SetRaw(kTableProperties, "0", kRegDword, std::string("\x07\0\0\0", 4));
    for (const auto& c : cases) {
        EXPECT_EQ(SaveFailure(c.fileName), c.message) << c.what;
        EXPECT_TRUE(test::FolderEntries(folder.Path()).empty()) << c.what;
    }
}

TEST_F(ReportSaveTest, ReadOnlyTargetIsRefusedAndKeepsItsBytes) {
    test::WriteFileBytes(target, "old");
    const test::WriteProtectedFile protection(target);
    if (!protection.Active()) {
        GTEST_SKIP() << protection.WhyNot();
    }
    EXPECT_EQ(SaveFailure(target), "Dateizugriff verweigert");
    EXPECT_EQ(test::ReadFileBytes(target), "old");
}

// An empty name is standard output: written in place, with no temporary file.
TEST_F(ReportSaveTest, EmptyNameWritesToStandardOutput) {
    const std::string output = folder / "stdout.txt";
    {
        test::WriteFileBytes(folder / "stdin.txt", "");
        const test::ReplacedStandardStreams streams(folder / "stdin.txt", output);
        transfer.Save("", ReportType::Comic);
    }
    const std::vector<std::string> lines = Lines(test::ReadFileBytes(output));
    ASSERT_EQ(lines.size(), 38u);
    EXPECT_EQ(lines[37], Line({"37", "", "", "0", "", "2", "Comic Sans MS", "12"}));
    EXPECT_EQ(test::FolderEntries(folder.Path()),
              (std::vector<std::string>{"stdin.txt", "stdout.txt"}));
}

TEST_F(ReportSaveTest, EmptyNameWithoutStandardOutputFailsAtTheOpen) {
    std::string message;
    {
        const test::ReplacedStandardStreams none;
        message = SaveFailure("");
    }
    EXPECT_EQ(message, "E/A-Fehler 105");
}

// ---- The roads to the target ----
// The lines go to a temporary file that replaces the target once complete; where that
// road is blocked but the target itself can be written, the finished temporary file is
// copied into it in place. Either way no temporary file is left behind, here or in the
// system's temporary folder (pointed at a scratch folder to see it).

class SaveRoadTest : public ReportSaveTest {
  protected:
    SaveRoadTest() { test::StoreTableLayout(registry); }

    void ExpectNothingLeftBehind(const std::vector<std::string>& entries = {"layout.twr"}) {
        EXPECT_EQ(test::FolderEntries(folder.Path()), entries);
        EXPECT_EQ(test::FolderEntries(systemTemp.Path()), std::vector<std::string>{});
    }

    void MakeAWrongTypeStopTheSave() {
        registry.SetRaw(kTableKey + "Zustand", "Bold", kRegDword, std::string("\x01\0\0\0", 4));
    }

    const std::string saved = test::ReadFileBytes(test::FixturePath("table-layout.twr"));
    const std::string kWrongType = "Ung\xFCltiger Datentyp f\xFCr 'Bold'";
    test::TempFolder systemTemp;
    test::RedirectedTempFolder redirected{systemTemp.Path().string()};
};

TEST_F(SaveRoadTest, FolderThatTakesNoNewFileHasItsTargetWrittenInPlace) {
    test::WriteFileBytes(target, "old");
    const test::FolderWithoutNewFiles locked(folder.Path().string());
    if (!locked.Active()) {
        GTEST_SKIP() << locked.WhyNot();
    }
    transfer.Save(target, ReportType::Table);
    EXPECT_EQ(test::ReadFileBytes(target), saved);
    ExpectNothingLeftBehind();

    EXPECT_EQ(SaveFailure(folder / "new.twr"), "Dateizugriff verweigert")
        << "a new file cannot be made there, in place or not";
    test::WriteFileBytes(target, "old");
    MakeAWrongTypeStopTheSave();
    EXPECT_EQ(SaveFailure(target), kWrongType);
    EXPECT_EQ(test::ReadFileBytes(target), "old") << "untouched before the copy in place";
    ExpectNothingLeftBehind();
}

TEST_F(SaveRoadTest, TargetHeldOpenWithoutDeleteSharingIsWrittenInPlaceWhereAWriteWorks) {
    test::WriteFileBytes(target, "old");
    {
        const test::FileHeldByAnotherProgram reader(
            target, test::FileHeldByAnotherProgram::Access::Reading);
        if (!reader.Active()) {
            GTEST_SKIP() << reader.WhyNot();
        }
        transfer.Save(target, ReportType::Table);
        EXPECT_EQ(test::ReadFileBytes(target), saved);
        MakeAWrongTypeStopTheSave();
        EXPECT_EQ(SaveFailure(target), kWrongType);
        EXPECT_EQ(test::ReadFileBytes(target), saved) << "untouched before the copy in place";
    }
    ExpectNothingLeftBehind();

    // One that writes it too keeps a plain write out as well: refused as before.
    const test::FileHeldByAnotherProgram writer(
        target, test::FileHeldByAnotherProgram::Access::ReadingAndWriting);
    registry.SetString(kTableKey + "Zustand", "Bold", "0");
    EXPECT_EQ(SaveFailure(target), "E/A-Fehler 32");
    ExpectNothingLeftBehind();
}

// Windows takes names of 259 characters at most: beside a target of 255 there is no
// room for a temporary name, and the temporary file goes elsewhere.
TEST_F(SaveRoadTest, TargetWhoseNameLeavesNoRoomForATemporaryNameIsWrittenInPlace) {
    std::filesystem::path deep = folder.Path();
    while (deep.string().size() < 200) {
        deep /= std::string(20, 'd');
    }
    std::filesystem::create_directories(deep);
    std::string longTarget = (deep / "layout").string();
    longTarget += std::string(255 - longTarget.size() - 4, 'x') + ".twr";
    ASSERT_EQ(longTarget.size(), 255u);
    test::WriteFileBytes(longTarget, "old");

    transfer.Save(longTarget, ReportType::Table);
    EXPECT_EQ(test::ReadFileBytes(longTarget), saved);
    EXPECT_EQ(test::FolderEntries(deep).size(), 1u);
    EXPECT_EQ(test::FolderEntries(systemTemp.Path()), std::vector<std::string>{});
}

// A name of 252 characters after its folder leaves no room for ".<6 hex digits>.tmp"
// within the 255 a name may have: the temporary file takes a short name in the system's
// temporary folder instead. Named relative to the working folder, the whole name is over
// 260, which Wine and Linux take (Windows only in its long-path form).
TEST_F(SaveRoadTest, TargetWhoseLastPartHas252CharactersIsWrittenInPlace) {
    const std::string leaf = std::string(248, 'x') + ".twr";
    ASSERT_GT((folder / leaf).size(), 260u);
    const std::filesystem::path startedIn = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    const ScopeExit back([&] { std::filesystem::current_path(startedIn); });
    test::WriteFileBytes(leaf, "old");
    transfer.Save(leaf, ReportType::Table);
    EXPECT_EQ(test::ReadFileBytes(leaf), saved);
    ExpectNothingLeftBehind({leaf});
}

// A target that is a symbolic link (a dotfiles folder, a shared folder): the file it
// leads to gets the new bytes, and the link stays a link. The temporary file goes
// beside the real file.
TEST_F(SaveRoadTest, TargetThatIsASymbolicLinkStaysALink) {
    std::filesystem::create_directory(folder.Path() / "real");
    const std::string real = folder / "real/layout.twr";
    test::WriteFileBytes(real, "old");
    const std::string whyNot = test::MakeSymbolicLink(real, target);
    if (!whyNot.empty()) {
        GTEST_SKIP() << whyNot;
    }
    transfer.Save(target, ReportType::Table);
    EXPECT_EQ(test::ReadFileBytes(real), saved);
    EXPECT_EQ(test::FolderEntries(folder.Path() / "real"), std::vector<std::string>{"layout.twr"});
    test::WriteFileBytes(real, "changed behind the link");
    EXPECT_EQ(test::ReadFileBytes(target), "changed behind the link") << "the link is gone";
    ExpectNothingLeftBehind({"layout.twr", "real"});
}

#ifndef _WIN32
// A symbolic link that leads nowhere yet: the save writes through it, as a plain open of
// the link would, so the link stays and the file it names is made; a save that fails
// before makes none. Where the link leads into a missing folder, the save fails as that
// open fails. Natively only: Wine shows such a link as no file at all (the decision for
// Windows is in save_name_test.cpp).
TEST_F(SaveRoadTest, TargetThatIsALinkToNoFileYetGetsThatFileMade) {
    std::filesystem::create_directory(folder.Path() / "real");
    const std::string real = folder / "real/layout.twr";
    ASSERT_EQ(test::MakeSymbolicLink(real, target), "");
    MakeAWrongTypeStopTheSave();
    EXPECT_EQ(SaveFailure(target), kWrongType);
    EXPECT_FALSE(test::FileExists(real));
    registry.SetString(kTableKey + "Zustand", "Bold", "0");

    transfer.Save(target, ReportType::Table);
    EXPECT_TRUE(std::filesystem::is_symlink(target)) << "the link was replaced";
    EXPECT_EQ(test::ReadFileBytes(real), saved);
    EXPECT_EQ(test::FolderEntries(folder.Path() / "real"), std::vector<std::string>{"layout.twr"});
    ExpectNothingLeftBehind({"layout.twr", "real"});

    const std::string intoNoFolder = folder / "into-no-folder.twr";
    ASSERT_EQ(test::MakeSymbolicLink(folder / "no-folder/layout.twr", intoNoFolder), "");
    std::string plainOpen;
    try {
        TextFile file;
        file.Bind(intoNoFolder);
        file.OpenForWriting();
        file.IOTest();
    } catch (const EInOutError& e) {
        plainOpen = e.Message();
    }
    ASSERT_NE(plainOpen, "");
    EXPECT_EQ(SaveFailure(intoNoFolder), plainOpen);
    EXPECT_TRUE(std::filesystem::is_symlink(intoNoFolder));
    std::filesystem::remove(intoNoFolder);
    ExpectNothingLeftBehind({"layout.twr", "real"});
}
#endif

// What a killed save of this computer left beside the target goes; the temporary file of
// a save running at the same moment (held open) stays, and so does an earlier version's
// younger than an hour (its maker is not known) and every file of another name.
TEST_F(SaveRoadTest, LeftoversOfKilledSavesAreRemovedButARunningSavesFileIsKept) {
    test::WriteFileBytes(target, "old");
    const std::uint32_t killed = test::IdOfAnEndedProcess();
    ASSERT_NE(killed, 0u);
    const platform::TempOwner killedHere{platform::ThisProcessAsOwner().computer, killed};
    test::WriteFileBytes(folder / platform::TempLeaf("layout.twr", killedHere, 1),
                         "left by a killed save");
    test::WriteFileBytes(target + ".0a1b2c.tmp", "left by an earlier version");
    test::WriteFileBytes(folder / "other.twr.0a1b2c.tmp", "another target's");
    std::string running;
    platform::FileHandle held;
    ASSERT_EQ(platform::CreateTempFileBeside(target, running, held), 0);
    transfer.Save(target, ReportType::Table);
    EXPECT_EQ(test::ReadFileBytes(target), saved);
    std::vector<std::string> expected = {"layout.twr", "layout.twr.0a1b2c.tmp",
                                         "other.twr.0a1b2c.tmp",
                                         std::filesystem::path(running).filename().string()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(test::FolderEntries(folder.Path()), expected);
    held.Close();
}

TEST_F(SaveRoadTest, EveryNameOfAHardLinkedTargetSeesTheNewBytes) {
    test::WriteFileBytes(target, "old");
    std::filesystem::create_hard_link(target, folder / "other name.twr");
    transfer.Save(target, ReportType::Table);
    EXPECT_EQ(test::ReadFileBytes(target), saved);
    EXPECT_EQ(test::ReadFileBytes(folder / "other name.twr"), saved);
    ExpectNothingLeftBehind({"layout.twr", "other name.twr"});
}

TEST_F(SaveRoadTest, TemporaryFileIsNamedAfterItsTarget) {
    test::WriteFileBytes(target, "old");
    std::string seen;
    {
        // The file the save closes is its temporary file; a failure makes it go again
        // at once.
        MakeAWrongTypeStopTheSave();
        test::FaultPlan plan;
        test::FaultyFileSystem files(platform::SystemFiles(), plan);
        ReportTransfer watched(registry.Store(), files);
        EXPECT_EQ(SaveFailureOf(watched, target), kWrongType);
        for (const test::Call& call : plan.Calls()) {
            if (call.kind == test::CallKind::Close) {
                seen = call.subject;
            }
        }
    }
    const std::string prefix = target + ".";
    ASSERT_GT(seen.size(), prefix.size() + 4);
    EXPECT_EQ(seen.substr(0, prefix.size()), prefix);
    EXPECT_EQ(seen.substr(seen.size() - 4), ".tmp");
    ExpectNothingLeftBehind();
}

#ifndef _WIN32
// The replaced target keeps its mode; a new one gets the mode of any new file (Windows:
// ReplaceFileA keeps attributes, security and creation time, which Wine does not store).
TEST_F(SaveRoadTest, ReplacedTargetKeepsItsModeAndANewOneGetsTheUsualMode) {
    test::WriteFileBytes(target, "old");
    std::filesystem::permissions(target, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_write |
                                             std::filesystem::perms::group_read);
    transfer.Save(target, ReportType::Table);
    EXPECT_EQ(std::filesystem::status(target).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);

    const std::string fresh = folder / "fresh.twr";
    const std::string plain = folder / "plain.twr";
    test::WriteFileBytes(plain, "");  // a file made the ordinary way
    transfer.Save(fresh, ReportType::Table);
    EXPECT_EQ(std::filesystem::status(fresh).permissions(),
              std::filesystem::status(plain).permissions());
}
#endif

}  // namespace
}  // namespace tw
