// The memory a load needs for one very long line, read as the process's peak working
// set around the load (under Wine, Linux's high-water mark of resident memory): the
// program's load, rehearsed first, with its undo record.
//
// Where it goes, for a line whose caption is N bytes: the reader gathers the line (N)
// and the parse copies the caption into the entry (N), then the line is let go; the
// rehearsal keeps the caption as a change (N) and lets the entry go. Writing the
// caption, advapi32's RegSetValueExA converts the change's text to UTF-16 in a buffer of
// its own (2N) while the text is still held. So the peak is 3N: the text and the
// registry's copy of it, which no caller of the ANSI functions can do without. The
// record holds only the state before: here none.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "layout_steps.h"
#include "process_memory.h"
#include "record_scratch.h"
#include "table_layout_fixture.h"
#include "temp_folder.h"
#include "test_registry.h"

namespace tw {
namespace {

constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::size_t kCaptionBytes = 50 * kMiB;
// Room for what the heaps and the registry calls take besides the texts.
constexpr std::size_t kAllowance = 16 * kMiB;

// Writes the line in small pieces, so that making the file does not raise the peak.
void WriteLineWithLongCaption(const std::string& name) {
    std::ofstream out(name, std::ios::binary);
    out << "\"0\",\"Titel\",\"1\",\"1\",\"";
    const std::string piece(kMiB, 'x');
    for (std::size_t written = 0; written < kCaptionBytes; written += piece.size()) {
        out << piece;
    }
    out << "\",\"30\",\"Arial\",\"8\"\r\n";
    ASSERT_TRUE(out.good());
}

TEST(LoadMemoryTest, PeakForOneLongLineIsTheTextAndTheRegistrysCopyOfIt) {
    test::TestRegistry registry;
    test::TempFolder folder;
    const std::string name = folder / "long.twr";
    WriteLineWithLongCaption(name);
    registry.CreateKey(test::kTableProperties);

    test::RecordScratch scratch;
    const InstanceLock lock(scratch.LockName(), 0);
    UndoRecords records(platform::SystemFiles(), scratch.Place());
    LayoutSteps steps(lock, registry.Store(), platform::SystemFiles(), records);
    const test::ProcessMemory before = test::CurrentProcessMemory();
    ASSERT_GT(before.workingSet, 0u) << "no memory figures";
    ASSERT_LT(before.peakWorkingSet, before.workingSet + kCaptionBytes)
        << "the process's peak lies too high already to show the load's";
    const StepResult loaded = steps.Load(name, ReportType::Table, RecordPolicy::Required);
    const test::ProcessMemory after = test::CurrentProcessMemory();

    EXPECT_TRUE(loaded.record);
    EXPECT_EQ(registry.GetRaw(test::kTableKey + "Titel", "Caption")->data.size(),
              kCaptionBytes + 1);
    const std::size_t growth = after.peakWorkingSet - before.workingSet;
    EXPECT_LE(growth, 3 * kCaptionBytes + kAllowance)
        << "the peak rose by " << growth / kMiB << " MiB for a caption of " << kCaptionBytes / kMiB
        << " MiB";
}

}  // namespace
}  // namespace tw
