// The program's whole load, file to registry (its rehearsal, the states before and the
// writes, the old state kept in memory), into the in-memory registry: time per line for
// files of 1,000, 10,000 and 100,000 lines, each line its own slot and entry key.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "bench_inputs.h"
#include "instance_lock.h"
#include "layout_steps.h"
#include "memory_registry_store.h"
#include "undo_records.h"

namespace tw::bench {
namespace {

const std::string& LinesFile(std::size_t count) {
    static ScratchFolder folder;
    static std::map<std::size_t, std::string> names;
    auto found = names.find(count);
    if (found == names.end()) {
        found = names
                    .emplace(count, folder.Write("lines" + std::to_string(count) + ".twr",
                                                 DistinctEntries(count)))
                    .first;
    }
    return found->second;
}

// The lock of a scratch file: this process alone.
const InstanceLock& Lock() {
    static ScratchFolder folder;
    static const InstanceLock lock(folder / "instance.lock", 0);
    return lock;
}

// A load that keeps its old state in memory asks for no record.
UndoRecords& NoRecords() {
    static UndoRecords records(
        platform::SystemFiles(),
        RecordPlace{[]() -> std::string { throw ERecordError("none"); }, platform::LocalTimeNow});
    return records;
}

void LoadIntoMemoryRegistry(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::string& name = LinesFile(count);
    for (auto _ : state) {
        state.PauseTiming();
        auto registry = std::make_unique<MemoryRegistryStore>();
        registry->CreateKey(nullptr,
                            "Software\\VB and VBA Program Settings\\Tarnwell\\2.0\\"
                            "Settings\\Table\\Properties");
        state.ResumeTiming();

        LayoutSteps(Lock(), *registry, platform::SystemFiles(), NoRecords())
            .Load(name, ReportType::Table, RecordPolicy::InMemory);

        state.PauseTiming();
        registry.reset();  // freeing the keys is not the load's cost
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(LoadIntoMemoryRegistry)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tw::bench
