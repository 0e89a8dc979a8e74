// Two instances at once: while another holds this user's lock, the program waits a few
// seconds, then fails with a message, having written nothing; once the lock is let go, it
// goes ahead (a holder that is killed lets go with its process: load_kill_test). What
// another user could make under a guessable name stands in no one's way.
#include <gtest/gtest.h>
#include <windows.h>
// After <windows.h>, which it needs.
#include <sddl.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "child_program.h"
#include "instance_lock.h"
#include "line_helpers.h"
#include "scoped_environment.h"
#include "table_layout_fixture.h"
#include "temp_folder.h"
#include "test_registry.h"

namespace tw::app::test {
namespace {

using tw::test::kTableProperties;
using tw::test::Line;

class CommandLineLockTest : public ::testing::Test {
  protected:
    CommandLineLockTest() {
        tw::test::StoreTableLayout(registry_);
        tw::test::WriteFileBytes(file_, Line({"0", "Neu", "1", "1", "Neu", "9", "Arial", "8"}));
    }

    tw::test::TestRegistry registry_;
    tw::test::TempFolder folder_;
    tw::test::TempFolder appData_;
    ScopedEnvironmentVariable environment_{"LOCALAPPDATA", appData_.Path().string()};
    std::string file_ = folder_ / "neu.twr";
};

// A load and an undo alike: each waits, fails with the lock's message and changes
// nothing; once the lock is let go, it goes ahead.
TEST_F(CommandLineLockTest, WhileAnotherHoldsTheLockALoadOrUndoWaitsThenFailsHavingWrittenNothing) {
    for (const std::string& request : {"/load " + Quoted(file_), std::string("/undo")}) {
        SCOPED_TRACE(request);
        if (request == "/undo") {
            ASSERT_EQ(RunCommandLine({"/load " + Quoted(file_) + " /q"}).exitCode, 0u);
        }
        const tw::test::RegistryDump before = registry_.DumpAll();
        const auto records = [this] {
            const std::filesystem::path folder =
                appData_.Path() / "TW-ReportDef-Saver" / "Sicherungen";
            return std::filesystem::exists(folder) ? tw::test::FolderEntries(folder)
                                                   : std::vector<std::string>{};
        };
        const std::vector<std::string> recordsBefore = records();
        {
            const InstanceLock held(InstanceLock::UserLockName(), 0);
            const auto started = std::chrono::steady_clock::now();
            const CommandLineRun run = RunCommandLine({request});
            const auto waited = std::chrono::steady_clock::now() - started;
            EXPECT_EQ(run.exitCode, 1u);
            EXPECT_EQ(run.error,
                      "Ein anderes TW-ReportDef-Saver arbeitet gerade an den Layouts (5 Sekunden "
                      "gewartet). Bitte sp\xE4ter noch einmal versuchen.\r\n");
            EXPECT_GE(waited, std::chrono::milliseconds(4900));
            EXPECT_EQ(tw::test::Differences(before, registry_.DumpAll()),
                      std::vector<std::string>{});
            EXPECT_EQ(records(), recordsBefore);
        }
        const CommandLineRun run = RunCommandLine({request + " /q"});
        EXPECT_EQ(run.exitCode, 0u) << run.error;
        EXPECT_NE(registry_.DumpAll(), before);
    }
}

// The user's SID as text (S-1-5-...).
std::string UserSid() {
    HANDLE token = nullptr;
    EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<std::uint64_t> buffer(size / sizeof(std::uint64_t) + 1);
    EXPECT_TRUE(GetTokenInformation(token, TokenUser, buffer.data(), size, &size));
    CloseHandle(token);
    char* sid = nullptr;
    EXPECT_TRUE(
        ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid));
    const std::string text = sid != nullptr ? sid : "";
    LocalFree(sid);
    return text;
}

// The lock is the user's own file, not a named object that anyone may make first: a mutex
// of the name the lock once had, held by another process (here the test), blocks nothing.
TEST_F(CommandLineLockTest, AnObjectOfTheOldPublicNameBlocksNothing) {
    const std::string oldName = "Global\\TW-ReportDef-Saver-" + UserSid();
    const HANDLE squatter = CreateMutexA(nullptr, TRUE, oldName.c_str());
    ASSERT_NE(squatter, nullptr);
    const auto started = std::chrono::steady_clock::now();
    const CommandLineRun run = RunCommandLine({"/load " + Quoted(file_) + " /q"});
    ReleaseMutex(squatter);
    CloseHandle(squatter);
    EXPECT_EQ(run.exitCode, 0u) << run.error;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
    EXPECT_EQ(registry_.GetString(kTableProperties, "0"), "Neu-1");
}

}  // namespace
}  // namespace tw::app::test
