// A save seen from another program while it runs. The saves alternate between two
// layouts on one target, 500 times, while a second process reads the target whole in a
// tight loop, sharing everything: it must never find the target missing, and never read
// anything but the whole of one of the two files.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "report_transfer.h"
#include "temp_folder.h"
#include "test_registry.h"

namespace tw {
namespace {

TEST(SaveWatchTest, AReaderAlwaysFindsTheWholeOldOrNewFile) {
    // No layout stored: the list and the single-comic report give 38 lines of defaults
    // each, which differ in their font size. What is watched is the file, not the
    // registry, so the saves read as little of it as they can.
    test::TestRegistry registry;
    ReportTransfer transfer(registry.Store());
    // In memory where the system has such a folder: the saves flush each file to the
    // disk, which costs a disk's time 500 times over and shows nothing to a reader.
    const std::filesystem::path memory = "Z:\\dev\\shm";
    const test::TempFolder folder =
        std::filesystem::is_directory(memory) ? test::TempFolder(memory) : test::TempFolder();
    const std::string comic = folder / "comic.twr";
    const std::string list = folder / "list.twr";
    const std::string target = folder / "layout.twr";
    transfer.Save(comic, ReportType::Comic);
    transfer.Save(list, ReportType::List);
    ASSERT_NE(test::ReadFileBytes(comic), test::ReadFileBytes(list));
    transfer.Save(target, ReportType::List);

    const std::string stop = folder / "stop";
    const std::string result = folder / "result.txt";
    std::string commandLine = "\"" TW_TARGET_READER_PATH "\"";
    for (const std::string& argument : {target, comic, list, stop, result}) {
        commandLine += " \"" + argument + "\"";
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION reader{};
    ASSERT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &reader))
        << GetLastError();
    CloseHandle(reader.hThread);

    constexpr int kSaves = 500;
    for (int i = 0; i < kSaves; ++i) {
        transfer.Save(target, i % 2 == 0 ? ReportType::Comic : ReportType::List);
    }
    test::WriteFileBytes(stop, "");
    const DWORD waited = WaitForSingleObject(reader.hProcess, 60000);
    DWORD exitCode = 1;
    GetExitCodeProcess(reader.hProcess, &exitCode);
    if (waited != WAIT_OBJECT_0) {
        TerminateProcess(reader.hProcess, 1);
    }
    CloseHandle(reader.hProcess);
    ASSERT_EQ(waited, WAIT_OBJECT_0) << "the reader did not stop";
    ASSERT_EQ(exitCode, 0u);

    unsigned long opens = 0, missing = 0, refused = 0, mixed = 0;
    ASSERT_EQ(std::sscanf(test::ReadFileBytes(result).c_str(), "%lu %lu %lu %lu", &opens, &missing,
                          &refused, &mixed),
              4);
    std::printf("reader: %lu whole reads, %lu opens found no file, %lu refused, %lu mixed\n", opens,
                missing, refused, mixed);
    EXPECT_EQ(missing, 0u) << "the target was missing";
    EXPECT_EQ(mixed, 0u) << "a read found a short or mixed file";
    EXPECT_EQ(refused, 0u);
    EXPECT_GT(opens, static_cast<unsigned long>(kSaves))
        << "the reader hardly ran beside the saves";
    EXPECT_EQ(test::ReadFileBytes(target), test::ReadFileBytes(list));
    EXPECT_EQ(
        test::FolderEntries(folder.Path()),
        (std::vector<std::string>{"comic.twr", "layout.twr", "list.twr", "result.txt", "stop"}));
}

}  // namespace
}  // namespace tw
