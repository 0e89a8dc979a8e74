// Reading + parsing a report-definition file as the load does it (the text file's line
// reading and ParseEntryLine, line by line), against the floor of the same bytes: read
// in large blocks with memchr for the line ends. Both run in the same process on the
// same file, for each input shape; bytes per second of thread CPU time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "report_entry.h"
#include "text_file.h"

namespace tw::bench {
namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// Large blocks stay with the allocator between runs, whatever their size, so that the
// figures for long lines show the work of the code and the memory, not the kernel's
// first touch of fresh pages, which varies from run to run with the machine's load.
// (By default glibc keeps freed blocks of up to 32 MB only: a 10 MB line would run on
// memory already touched and a 40 MB one on fresh memory.)
const bool kLargeBlocksKept =
    mallopt(M_MMAP_MAX, 0) != 0 && mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max()) != 0;

enum class Shape { Realistic, Line10MB, Line40MB, Line80MB, OneByteLines, Line10MBOfQuotes };

std::string ShapeBytes(Shape shape) {
    const std::string prose =
        "Gr\xF6\xDF"
        "e und Breite des Bandes (cm), laut Verlag ";
    switch (shape) {
        case Shape::Realistic:
            return Repeated(SampleLayout(), 10 * kMiB);
        case Shape::Line10MB:
            return LineWithCaption(Repeated(prose, 10 * kMiB));
        case Shape::Line40MB:
            return LineWithCaption(Repeated(prose, 40 * kMiB));
        case Shape::Line80MB:
            return LineWithCaption(Repeated(prose, 80 * kMiB));
        case Shape::OneByteLines:
            return Repeated("x\r\n", 10 * kMiB);
        case Shape::Line10MBOfQuotes:
            // Every second byte a double quote, never the separator.
            return LineWithCaption(Repeated("\"x", 10 * kMiB));
    }
    return {};
}

// The file of each shape, written on first use.
const std::string& InputFile(Shape shape) {
    static ScratchFolder folder;
    static std::map<Shape, std::string> names;
    auto found = names.find(shape);
    if (found == names.end()) {
        const std::string leaf = "shape" + std::to_string(static_cast<int>(shape)) + ".twr";
        found = names.emplace(shape, folder.Write(leaf, ShapeBytes(shape))).first;
    }
    return found->second;
}

std::int64_t FileSize(const std::string& name) {
    const int fd = open(name.c_str(), O_RDONLY);
    const off_t size = lseek(fd, 0, SEEK_END);
    close(fd);
    return size;
}

void ReadAndParse(benchmark::State& state, Shape shape) {
    const std::string& name = InputFile(shape);
    state.counters["large_blocks_kept"] = kLargeBlocksKept;
    ReportEntry entry;
    std::int64_t lines = 0;
    for (auto _ : state) {
        TextFile file;
        file.Bind(name);
        file.OpenForReading();
        file.IOTest();
        for (;;) {
            const bool atEnd = file.EndOfFile();
            file.IOTest();
            if (atEnd) {
                break;
            }
            std::string longLine;
            const std::string_view line = file.ReadLine(longLine);
            file.IOTest();
            ParseEntryLine(line, entry);
            ++lines;
        }
        file.Close();
        file.IOTest();
        benchmark::DoNotOptimize(entry);
    }
    state.SetBytesProcessed(state.iterations() * FileSize(name));
    state.counters["lines"] = static_cast<double>(lines / state.iterations());
}

void Floor(benchmark::State& state, Shape shape) {
    const std::string& name = InputFile(shape);
    std::vector<char> block(64 * 1024);
    std::int64_t lines = 0;
    for (auto _ : state) {
        const int fd = open(name.c_str(), O_RDONLY);
        ssize_t got = 0;
        while ((got = read(fd, block.data(), block.size())) > 0) {
            const char* at = block.data();
            const char* const end = at + got;
            while ((at = static_cast<const char*>(std::memchr(at, '\r', end - at))) != nullptr) {
                ++lines;
                ++at;
            }
        }
        close(fd);
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * FileSize(name));
}

#define TW_SHAPE(shape_name, shape)                                                    \
    BENCHMARK_CAPTURE(ReadAndParse, shape_name, shape)->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(Floor, shape_name, shape)->Unit(benchmark::kMillisecond)

TW_SHAPE(realistic_10MB, Shape::Realistic);
TW_SHAPE(one_line_10MB, Shape::Line10MB);
TW_SHAPE(one_line_40MB, Shape::Line40MB);
TW_SHAPE(one_line_80MB, Shape::Line80MB);
TW_SHAPE(one_byte_lines_10MB, Shape::OneByteLines);
TW_SHAPE(one_line_10MB_of_quotes, Shape::Line10MBOfQuotes);

}  // namespace
}  // namespace tw::bench
