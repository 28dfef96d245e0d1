// What the observers cost against the run they watch: one settled check,
// one trace row and one recorded frame, on the large board as a real run
// leaves it, beside the polls a second of the run itself.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/main_flow.h"
#include "screen/failure.h"
#include "screen/keyboard.h"
#include "services/keys/key_script.h"
#include "services/observe/board_watch.h"
#include "services/observe/run_observer.h"
#include "services/observe/trace_csv.h"
#include "services/record/gif_recorder.h"
#include "services/scripted/headless_machine.h"

namespace {

// The large board after `polls` polls at 12:34:56.78; the program keeps
// its grid.
struct Board {
  HeadlessMachine m;
  Program program{m};
  BoardWatch watch;
  RuleWindow window;
  explicit Board(std::uint64_t polls)
      : m(MachineSettings{true, TimeOfDay{12, 34, 56, 78}, ParseKeyScript("0").keys, polls}) {
    RunObserved(m, program);
    WatchBoard(watch, ProgramView(program));
    window = RuleWindowOf(ProgramView(program));
  }
};

// 20,000 polls: the board is growing and the check stops at an early cell;
// 300,000: settled, so the check reads every cell.
void SettledCheck(benchmark::State& bench) {
  Board b(static_cast<std::uint64_t>(bench.range(0)));
  for (auto _ : bench) benchmark::DoNotOptimize(BoardSettled(b.watch, ProgramView(b.program), b.m.state, b.window));
}

void TraceRowToCsv(benchmark::State& bench) {
  Board b(static_cast<std::uint64_t>(bench.range(0)));
  std::uint64_t bytes = 0;
  OutputSink sink{[](void* user, const void*, std::size_t size) {
                    *static_cast<std::uint64_t*>(user) += size;
                    return true;
                  },
                  nullptr, &bytes};
  TraceCsv csv{sink};
  for (auto _ : bench)
    WriteTraceRow(csv, CountTraceRow(b.watch, ProgramView(b.program), b.m.state, b.m.state.schedule.polls, b.window));
  benchmark::DoNotOptimize(bytes);
}

// A frame that differs from the one before in a few cells, as 40 polls of a
// growing board leave it, until the recording is written.
void RecordedFrame(benchmark::State& bench) {
  Board b(60'000);
  std::uint64_t bytes = 0;
  GifRecording rec;
  StartGifRecording(rec, OutputSink{[](void* user, const void*, std::size_t size) {
                                      *static_cast<std::uint64_t*>(user) += size;
                                      return true;
                                    },
                                    nullptr, &bytes});
  MachineState& s = b.m.state;
  std::uint64_t ms = 0, k = 0;
  for (auto _ : bench) {
    for (int i = 0; i < 4; ++i) {
      const std::size_t at =
          b.watch.pixelIndex[(k * 7919 + static_cast<std::uint64_t>(i) * 104729) % b.watch.pixelIndex.size()];
      s.display.pages[0][at] = static_cast<std::uint8_t>(1 + (s.display.pages[0][at] + 1) % 6);
    }
    ++s.display.changes;
    ++k;
    RecordGifFrame(rec, s, BlinkPhase::Shown, ms += 40);
  }
  FinishGifRecording(rec, ms + 40);
  bench.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(k);
}

// A whole run of the large board at 12:34:56.78 with, every 1000 polls,
// nothing (0), the settled check (1) or a trace row (2): the run's speed is
// what the observers must not cut by more than a tenth.
class ObservedMachine final : public Machine {
 public:
  ObservedMachine(std::uint64_t polls, int what, OutputSink sink)
      : Machine(true), polls_(polls), what_(what), csv_{sink} {
    TypeKey(state, KeyString::Char('0'));
    state.schedule.pollAttention = 1000;
  }
  void keyboardPolled() override {
    if (state.schedule.polls > polls_) throw ProgramEnd{ProgramEnd::Reason::PoweredOff};
    state.schedule.pollAttention = state.schedule.polls + 1000;
    if (what_ == 0) return;
    const ProgramView& program = view;
    if (program.phase() != ProgramPhase::Board) return;
    if (watch_.pixelIndex.empty()) WatchBoard(watch_, program);
    const RuleWindow window = RuleWindowOf(program);
    if (what_ == 1)
      settled_ += BoardSettled(watch_, program, state, window);
    else
      WriteTraceRow(csv_, CountTraceRow(watch_, program, state, state.schedule.polls, window));
  }
  void service() override {}
  void waitForKey() override { throw ProgramEnd{ProgramEnd::Reason::PoweredOff}; }
  TimeOfDay timeOfDay() override { return TimeOfDay{12, 34, 56, 78}; }
  std::uint64_t settled_ = 0;
  ProgramView view;  // the program that runs on the machine, handed over by the run

 private:
  std::uint64_t polls_;
  int what_;
  TraceCsv csv_;
  BoardWatch watch_;
};

void ObservedRun(benchmark::State& bench) {
  const auto polls = static_cast<std::uint64_t>(bench.range(1));
  std::uint64_t bytes = 0;
  for (auto _ : bench) {
    ObservedMachine m(polls, static_cast<int>(bench.range(0)),
                      OutputSink{[](void* user, const void*, std::size_t size) {
                                   *static_cast<std::uint64_t*>(user) += size;
                                   return true;
                                 },
                                 nullptr, &bytes});
    Program program(m);
    m.view = ProgramView(program);
    RunProgram(program);
    benchmark::DoNotOptimize(m.settled_);
  }
  bench.SetItemsProcessed(bench.iterations() * static_cast<std::int64_t>(polls));
}

// The same through the run's own observing (RunObserver), as `quolbrin
// --headless` has it: nothing (0), the settled check and the fate watch
// that --stats asks for (1), and a trace row every 1000 polls besides (2).
// Settled or not, what each costs is its run's time beside observer 0's.
void ObservingRun(benchmark::State& bench) {
  const auto polls = static_cast<std::uint64_t>(bench.range(1));
  const std::string script = bench.range(2) ? "0,down" : "0";  // [1, 1] never settles
  std::uint64_t bytes = 0;
  for (auto _ : bench) {
    TraceCsv csv{OutputSink{[](void* user, const void*, std::size_t size) {
                              *static_cast<std::uint64_t*>(user) += size;
                              return true;
                            },
                            nullptr, &bytes}};
    MachineSettings settings{true, TimeOfDay{12, 34, 56, 78}, ParseKeyScript(script).keys, polls};
    settings.observe.checks = bench.range(0) >= 1;
    if (bench.range(0) == 2) settings.observe.trace = &csv;
    HeadlessMachine m(std::move(settings));
    RunObserved(m);
    benchmark::DoNotOptimize(m.observer().settled);
  }
  bench.SetItemsProcessed(bench.iterations() * static_cast<std::int64_t>(polls));
}

}  // namespace

BENCHMARK(ObservingRun)
    ->ArgsProduct({{0, 1, 2}, {4'000'000}, {0, 1}})
    ->ArgNames({"observer", "polls", "unsettled"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SettledCheck)->Arg(20'000)->Arg(300'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(TraceRowToCsv)->Arg(20'000)->Arg(300'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(RecordedFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(ObservedRun)
    ->ArgsProduct({{0, 1, 2}, {200'000, 1'000'000}})
    ->ArgNames({"observer", "polls"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
