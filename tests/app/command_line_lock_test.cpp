// Two instances at once: while another holds this user's lock, the program waits a few
// seconds, then fails with a message, having written nothing; once the lock is let go, or
// its holder has ended without letting go (killed), it goes ahead.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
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

TEST_F(CommandLineLockTest, WhileAnotherHoldsTheLockALoadWaitsThenFailsHavingWrittenNothing) {
    const tw::test::RegistryDump before = registry_.DumpAll();
    {
        const InstanceLock held(InstanceLock::UserLockName(), 0);
        const auto started = std::chrono::steady_clock::now();
        const CommandLineRun run = RunCommandLine({"/load " + Quoted(file_)});
        const auto waited = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(run.exitCode, 1u);
        EXPECT_EQ(run.error,
                  "Ein anderes TW-ReportDef-Saver arbeitet gerade an den Layouts (5 Sekunden "
                  "gewartet). Bitte sp\xE4ter noch einmal versuchen.\r\n");
        EXPECT_GE(waited, std::chrono::milliseconds(4900));
        EXPECT_EQ(tw::test::Differences(before, registry_.DumpAll()), std::vector<std::string>{});
        EXPECT_FALSE(std::filesystem::exists(appData_.Path() / "TW-ReportDef-Saver"));
    }
    const CommandLineRun run = RunCommandLine({"/load " + Quoted(file_) + " /q"});
    EXPECT_EQ(run.exitCode, 0u) << run.error;
    EXPECT_EQ(registry_.GetString(kTableProperties, "0"), "Neu-1");
}

// A holder that ended without letting go, as a killed program does, leaves the lock to the
// next one at once.
TEST_F(CommandLineLockTest, ALockItsHolderLeftWithoutLettingGoIsTakenAtOnce) {
    const std::string name = InstanceLock::UserLockName();
    // Kept open here, so that the lock outlives its holder.
    const HANDLE kept = CreateMutexA(nullptr, FALSE, name.c_str());
    ASSERT_NE(kept, nullptr);
    std::thread([&name] {
        const HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
        ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
        CloseHandle(mutex);  // not released: abandoned when the thread ends
    }).join();
    const auto started = std::chrono::steady_clock::now();
    const CommandLineRun run = RunCommandLine({"/load " + Quoted(file_) + " /q"});
    CloseHandle(kept);
    EXPECT_EQ(run.exitCode, 0u) << run.error;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
    EXPECT_EQ(registry_.GetString(kTableProperties, "0"), "Neu-1");
}

}  // namespace
}  // namespace tw::app::test
