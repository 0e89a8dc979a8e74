// The whole load, file to registry, into the in-memory registry: time per line for
// files of 1,000, 10,000 and 100,000 lines, each line its own slot and entry key.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "bench_inputs.h"
#include "memory_registry_store.h"
#include "report_transfer.h"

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

        ReportTransfer transfer(*registry);
        transfer.Load(name, ReportType::Table);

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
