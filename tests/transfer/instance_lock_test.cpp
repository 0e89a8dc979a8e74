// The lock between instances: one holder at a time; another waits for it, gives up after
// its wait with the message that says so, and gets it once the holder lets it go. The
// holder here is a thread (the lock is its open file's); the program against another
// process holding it is command_line_lock_test under Wine.
#include "instance_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "backup_folder.h"
#include "record_scratch.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace tw {
namespace {

TEST(InstanceLockTest, ASecondWaitsGivesUpAndGetsItOnceLetGo) {
    test::RecordScratch scratch;
    const std::string name = scratch.LockName();
    std::promise<void> held;
    std::promise<void> letGo;
    std::thread holder([&] {
        const InstanceLock lock(name, 0);
        held.set_value();
        letGo.get_future().wait();
    });
    held.get_future().wait();

    const auto started = std::chrono::steady_clock::now();
    try {
        const InstanceLock second(name, 300);
        ADD_FAILURE() << "held twice";
    } catch (const ELockError& e) {
        EXPECT_EQ(e.Message(),
                  "Ein anderes TW-ReportDef-Saver arbeitet gerade an den Layouts (1 Sekunde "
                  "gewartet). Bitte sp\xE4ter noch einmal versuchen");
    }
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(290));

    letGo.set_value();
    holder.join();
    EXPECT_NO_THROW(InstanceLock(name, 0));
    EXPECT_EQ(LockBusyMessage(5000).find("(5 Sekunden gewartet)") != std::string::npos, true);
}

TEST(InstanceLockTest, EachUserHasALockOfItsOwn) {
    const std::string name = InstanceLock::UserLockName();
#ifdef _WIN32
    // A file in the user's own local folder, which no other user may open.
    const std::optional<std::u16string> local = platform::EnvironmentVariable("LOCALAPPDATA");
    ASSERT_TRUE(local.has_value());
    EXPECT_EQ(name, std::string(local->begin(), local->end()) + "\\TW-ReportDef-Saver.sperre")
        << "(an ASCII folder here)";
#else
    EXPECT_TRUE(name.ends_with("/TW-ReportDef-Saver-" + std::to_string(getuid()) + ".lock"))
        << name;
#endif
}

}  // namespace
}  // namespace tw
