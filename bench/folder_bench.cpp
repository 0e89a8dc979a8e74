// A save in a full folder: the sweep of leftovers, and the whole save into the memory
// registry's layout, beside a folder of 50,000 other files and beside an empty one.
// Wall-clock time: what the sweep costs is the system's (listing, opening), and the
// save flushes its file to the disk.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench_inputs.h"
#include "memory_registry_store.h"
#include "report_transfer.h"
#include "save_road.h"

namespace tw::bench {
namespace {

constexpr std::size_t kOtherFiles = 50'000;

// The target in a folder of 50,000 other files (full) or alone (empty).
const std::string& Target(bool full) {
    static ScratchFolder folder;
    static const std::string fullTarget = [] {
        std::filesystem::create_directory(folder / "full");
        FillFolder(folder / "full", kOtherFiles);
        return (std::filesystem::path(folder / "full") / "layout.twr").string();
    }();
    static const std::string emptyTarget = [] {
        std::filesystem::create_directory(folder / "empty");
        return (std::filesystem::path(folder / "empty") / "layout.twr").string();
    }();
    return full ? fullTarget : emptyTarget;
}

void Sweep(benchmark::State& state) {
    const std::string& target = Target(state.range(0) != 0);
    for (auto _ : state) {
        platform::RemoveStaleTempFiles(target);
    }
}

void Save(benchmark::State& state) {
    const std::string& target = Target(state.range(0) != 0);
    MemoryRegistryStore registry;
    ReportTransfer transfer(registry);
    for (auto _ : state) {
        transfer.Save(target, ReportType::Table);
    }
}

// Arg 1: the folder of 50,000 files; 0: the empty folder.
BENCHMARK(Sweep)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Save)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tw::bench
