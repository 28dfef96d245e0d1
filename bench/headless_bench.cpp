// Headless throughput: whole runs of the program, title to power-off, in
// keyboard polls (that is processed cells) per second.
#include <benchmark/benchmark.h>

#include "app/main_flow.h"
#include "services/keys/key_script.h"
#include "services/scripted/headless_machine.h"

namespace {

void Run(benchmark::State& bench, const char* titleKey) {
  const auto polls = static_cast<std::uint64_t>(bench.range(0));
  for (auto _ : bench) {
    HeadlessMachine m(MachineSettings{true, TimeOfDay{12, 34, 56, 78}, ParseKeyScript(titleKey).keys, polls});
    RunObserved(m);
    benchmark::DoNotOptimize(m.state.display.pages[0].data());
  }
  bench.SetItemsProcessed(bench.iterations() * static_cast<std::int64_t>(polls));
}

void Radius18(benchmark::State& bench) { Run(bench, "1"); }
void Radius30(benchmark::State& bench) { Run(bench, "0"); }

}  // namespace

BENCHMARK(Radius18)->Arg(2'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(Radius30)->Arg(2'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
