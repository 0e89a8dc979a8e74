// Lines added by many writers at once: every line arrives whole, in one piece, and a
// writer waits for one that holds the file, but not for ever. Natively (an exclusive
// flock) and under Wine (the sharing mode of the open), each against the system's own.
#include "exclusive_append.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "temp_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace tw::platform {
namespace {

using tw::test::ReadFileBytes;
using tw::test::TempFolder;
using Clock = std::chrono::steady_clock;

// A line long enough that a writer that was not held off would be split by another.
std::string LongLine(int writer, int number) {
    const std::string head = std::to_string(writer) + ":" + std::to_string(number) + ":";
    return head + std::string(3000, static_cast<char>('a' + writer)) + "\r\n";
}

TEST(ExclusiveAppendTest, FourWritersAtOnceLeaveEveryLineWhole) {
    const TempFolder folder;
    const std::string log = folder / "log.txt";
    constexpr int kWriters = 4;
    constexpr int kLines = 100;
    std::vector<std::thread> writers;
    std::vector<int> failures(kWriters, 0);
    for (int writer = 0; writer < kWriters; ++writer) {
        writers.emplace_back([&, writer] {
            for (int number = 0; number < kLines; ++number) {
                failures[writer] += AppendExclusively(log, LongLine(writer, number)) != 0;
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    EXPECT_EQ(failures, std::vector<int>(kWriters, 0));

    std::istringstream lines(ReadFileBytes(log));
    std::map<int, int> nextOfWriter;  // each writer's lines come in its own order
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        const int writer = line[0] - '0';
        ASSERT_TRUE(writer >= 0 && writer < kWriters) << "line " << count;
        EXPECT_EQ(line + "\n", LongLine(writer, nextOfWriter[writer]++)) << "line " << count;
    }
    EXPECT_EQ(count, kWriters * kLines);
}

// Another writer that holds the file as AppendExclusively does, until Release().
class Holder {
  public:
    explicit Holder(const std::string& name) {
#ifdef _WIN32
        handle_ = CreateFileA(name.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(handle_, INVALID_HANDLE_VALUE);
#else
        fd_ = open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(flock(fd_, LOCK_EX), 0);
#endif
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    ~Holder() {
        Release();
    }
    void Release() {
#ifdef _WIN32
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
            handle_ = INVALID_HANDLE_VALUE;
        }
#else
        if (fd_ >= 0) {
            close(fd_);
            fd_ = -1;
        }
#endif
    }

  private:
#ifdef _WIN32
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
    int fd_ = -1;
#endif
};

TEST(ExclusiveAppendTest, AWriterWaitsForTheOneThatHoldsTheFile) {
    const TempFolder folder;
    const std::string log = folder / "log.txt";
    Holder holder(log);
    std::thread release([&holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        holder.Release();
    });
    const Clock::time_point start = Clock::now();
    const IoCode code = AppendExclusively(log, "x\r\n");
    const auto waited = Clock::now() - start;
    release.join();
    EXPECT_EQ(code, 0);
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_EQ(ReadFileBytes(log), "x\r\n");
}

TEST(ExclusiveAppendTest, AWriterGivesUpWithASharingViolationAfterItsPatience) {
    const TempFolder folder;
    const std::string log = folder / "log.txt";
    tw::test::WriteFileBytes(log, "old\r\n");
    const Holder holder(log);
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(AppendExclusively(log, "x\r\n", std::chrono::milliseconds(300)), 32);
    const auto waited = Clock::now() - start;
    // Windows' tick count, which times the patience there, moves in steps of 10 to 16 ms:
    // the writer may give up up to one step before this finer clock says 300 ms.
    EXPECT_GE(waited, std::chrono::milliseconds(300 - 16));
    EXPECT_LT(waited, std::chrono::seconds(3));
    EXPECT_EQ(ReadFileBytes(log), "old\r\n");
}

TEST(ExclusiveAppendTest, TheFileIsMadeAndAddedToAndAMissingFolderIsNamed) {
    const TempFolder folder;
    const std::string log = folder / "log.txt";
    EXPECT_EQ(AppendExclusively(log, "one\r\n"), 0);
    EXPECT_EQ(AppendExclusively(log, "two\r\n"), 0);
    EXPECT_EQ(ReadFileBytes(log), "one\r\ntwo\r\n");
    EXPECT_EQ(AppendExclusively(folder / "missing/log.txt", "x"), 3);
    EXPECT_EQ(AppendExclusively(folder.Path().string(), "x"), 5);  // a folder as its name
}

}  // namespace
}  // namespace tw::platform
