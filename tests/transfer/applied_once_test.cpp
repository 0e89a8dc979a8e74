// What /once keeps: nothing before, the digest of each report type on its own, a value
// that is no text taken as nothing, and the file's digest as its bytes are. Natively
// against the in-memory registry, under Wine against the real one.
#include "applied_once.h"

#include <gtest/gtest.h>

#include <string>

#include "exception.h"
#include "fault_injection.h"
#include "file_handle.h"
#include "sha256.h"
#include "temp_folder.h"
#include "test_registry.h"

namespace tw {
namespace {

using test::TempFolder;
using test::TestRegistry;

const std::string kKey(kAppliedOnceKey);

TEST(AppliedOnceTest, EachTypeKeepsItsOwnDigest) {
    TestRegistry registry;
    EXPECT_EQ(AppliedDigest(registry.Store(), ReportType::Table), std::nullopt);

    const std::string table = Sha256Hex("table");
    const std::string list = Sha256Hex("list");
    RecordAppliedDigest(registry.Store(), ReportType::Table, table);
    RecordAppliedDigest(registry.Store(), ReportType::List, list);
    EXPECT_EQ(AppliedDigest(registry.Store(), ReportType::Table), table);
    EXPECT_EQ(AppliedDigest(registry.Store(), ReportType::List), list);
    EXPECT_EQ(AppliedDigest(registry.Store(), ReportType::Comic), std::nullopt);
    // Stored as the user's tools show it: text under the window's name of the type.
    EXPECT_EQ(registry.GetString(kKey, "Liste"), list);

    // A new standard replaces the old digest.
    RecordAppliedDigest(registry.Store(), ReportType::Table, list);
    EXPECT_EQ(AppliedDigest(registry.Store(), ReportType::Table), list);
}

TEST(AppliedOnceTest, AValueThatIsNoTextCountsAsNotYet) {
    TestRegistry registry;
    registry.SetRaw(kKey, "Tabelle", kRegBinary, "\x01\x02");
    EXPECT_EQ(AppliedDigest(registry.Store(), ReportType::Table), std::nullopt);
}

TEST(AppliedOnceTest, TheDigestIsThatOfTheFilesBytes) {
    const TempFolder folder;
    const std::string content =
        "\"0\",\"Nummer\",\"1\",\"1\",\"Nr.\",\"4\",\"Arial\",\"8\"\r\n\x1A";
    test::WriteFileBytes(folder / "a.twr", content);
    EXPECT_EQ(LayoutFileDigest(platform::SystemFiles(), folder / "a.twr"), Sha256Hex(content));
    try {
        LayoutFileDigest(platform::SystemFiles(), folder / "fehlt.twr");
        ADD_FAILURE() << "a missing file has no digest";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), 2);
    }
}

// A read that fails leaves no file open; while the digest's file is held, nobody may
// write or replace it, so that the load reads the bytes the digest was taken of.
TEST(AppliedOnceTest, TheFileIsClosedOnEveryPathAndHeldUnchangedWhileHeld) {
    const TempFolder folder;
    const std::string file = folder / "a.twr";
    const std::string content = "\"0\",\"Nummer\",\"1\",\"1\",\"Nr.\",\"4\",\"Arial\",\"8\"\r\n";
    test::WriteFileBytes(file, content);
    test::FaultPlan plan;
    test::FaultyFileSystem files(platform::SystemFiles(), plan);
    plan.FailEvery(test::CallKind::Read, 5);
    EXPECT_THROW(LayoutFileDigest(files, file), EInOutError);
    EXPECT_EQ(files.OpenFiles(), 0);
    plan.Disarm();
    {
        const HeldLayoutFile held(files, file);
        EXPECT_EQ(files.OpenFiles(), 1);
#ifdef _WIN32
        platform::FileHandle writer;
        EXPECT_EQ(platform::OpenFileForWriting(file, writer), 32) << "written while held";
        EXPECT_EQ(test::ReadFileBytes(file), content);
#endif
    }
    EXPECT_EQ(files.OpenFiles(), 0);
}

}  // namespace
}  // namespace tw
