// The fate of whole runs: the random cycle's length against the program's
// own generator, the cycles that runs fall into, what --stats and the trace
// say of them, and a key in the middle of a cycle.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/main_flow.h"
#include "screen/failure.h"
#include "services/keys/key_script.h"
#include "services/observe/fate_watch.h"
#include "services/scripted/headless_machine.h"
#include "support/program_harness.h"
#include "support/quolbrin.h"

namespace {

// Types the title key, then at each poll count asked for notes the
// generator and the shown page; from `compareFrom` on, every `compareEvery`
// polls, whether the page and the cells' colours differ from the page noted
// at compareFrom. Powers off after `end` polls.
class SamplingMachine final : public Machine {
 public:
  SamplingMachine(char key, TimeOfDay clock, std::set<std::uint64_t> at, std::uint64_t end)
      : Machine(true), at_(std::move(at)), end_(end), clock_(clock) {
    TypeKey(state, KeyString::Char(key));
    aim();
  }
  struct Sample {
    std::uint32_t random = 0;
    std::uint64_t draws = 0;
    std::vector<std::uint8_t> page;
  };
  ProgramView view;  // the program that runs on the machine, handed over by the test
  std::map<std::uint64_t, Sample> samples;
  std::uint64_t compareFrom = UINT64_MAX, compareEvery = 1000;
  int pagesDiffering = 0;
  std::set<int> cellsDiffering;  // board cells whose state or centre colour differed at a comparison

  void keyboardPolled() override {
    // Called at poll P + 1: the board as a --polls P run ends with it.
    const std::uint64_t p = state.schedule.polls - 1;
    if (p >= end_) throw ProgramEnd{ProgramEnd::Reason::PoweredOff};
    const ProgramView& program = view;
    if (at_.count(p))
      samples[p] = Sample{program.randomState(), program.randomDraws(), state.display.pages[state.display.displayPage]};
    if (p == compareFrom) {
      reference_ = state.display.pages[state.display.displayPage];
      referenceGrid_ = program.cellGrid().cells;
    } else if (p > compareFrom && (p - compareFrom) % compareEvery == 0) {
      Compare(program);
    }
    aim();
  }
  void service() override {}
  void waitForKey() override { throw ProgramEnd{ProgramEnd::Reason::PoweredOff}; }
  TimeOfDay timeOfDay() override { return clock_; }

 private:
  void Compare(const ProgramView& program) {
    pagesDiffering += state.display.pages[state.display.displayPage] != reference_;
    const int n = program.boardRadius();
    int cell = 0;
    for (int x = 0; x <= 2 * n; ++x)
      for (int y = 0; y <= 2 * n; ++y) {
        if (!harness::OnBoard(n, x, y)) continue;
        const auto [px, py] = harness::CellPixel(n, x, y);
        const std::size_t pixel = static_cast<std::size_t>(py) * kScreenWidth + static_cast<std::size_t>(px);
        const std::size_t element =
            program.cellGrid().index(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
        if (harness::Pixel(state, px, py) != reference_[pixel] ||
            program.cellGrid().cells[element] != referenceGrid_[element])
          cellsDiffering.insert(cell);
        ++cell;
      }
  }
  void aim() {
    const std::uint64_t next = state.schedule.polls;  // the poll after the one answered
    std::uint64_t at = end_;
    const auto sample = at_.lower_bound(next);
    if (sample != at_.end() && *sample < at) at = *sample;
    if (compareFrom != UINT64_MAX) {
      std::uint64_t compare = compareFrom;
      if (next > compareFrom)
        compare = compareFrom + ((next - compareFrom + compareEvery - 1) / compareEvery) * compareEvery;
      if (compare < at) at = compare;
    }
    state.schedule.pollAttention = at + 1;
  }
  std::set<std::uint64_t> at_;
  std::uint64_t end_;
  TimeOfDay clock_;
  std::vector<std::uint8_t> reference_;
  std::vector<std::int16_t> referenceGrid_;
};

struct Board {
  const char* name;
  char key;
  int radius;
  std::uint64_t cyclePolls, otherPairing;  // for passes from even and from odd states
};
const Board kBoards[] = {{"Small", '1', 18, 6'292'991, 6'292'984}, {"Large", '0', 30, 6'292'023, 6'292'024}};

class RandomCycle : public ::testing::TestWithParam<Board> {};

// The derived length is the polls after which the program's own generator
// is back where it was: 2^24 draws later, and at no poll before.
TEST_P(RandomCycle, IsThePollsAfterWhichTheGeneratorIsBack) {
  const Board& b = GetParam();
  EXPECT_EQ(RandomCyclePolls(b.radius, 0), b.cyclePolls);
  EXPECT_EQ(RandomCyclePolls(b.radius, 1), b.otherPairing);
  EXPECT_EQ(CountCyclePollsOneByOne(b.radius, 0), b.cyclePolls);
  EXPECT_EQ(CountCyclePollsOneByOne(b.radius, 1), b.otherPairing);
  const std::uint64_t from = 1000, to = from + b.cyclePolls;
  SamplingMachine m(b.key, TimeOfDay{11, 10, 24, 65}, {from, to - 1, to}, to + 1);
  Program program(m);
  m.view = ProgramView(program);
  RunProgram(program);
  const auto& s = m.samples;
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s.at(from).random & 1u, 0u) << "start-up leaves the state even";
  EXPECT_EQ(s.at(to).random, s.at(from).random);
  EXPECT_EQ(s.at(to).draws - s.at(from).draws, 1u << 24);
  EXPECT_NE(s.at(to - 1).random, s.at(from).random);
}

// A parameterised case by its name.
template <typename Info>
std::string CaseName(const Info& info) {
  return info.param.name;
}

// The floor sums count what the passes one by one count, on boards of any
// size and either pairing of the draws.
TEST(RandomCycle, TheSumsCountWhatThePassesCount) {
  for (const int radius : {1, 7, 18, 29, 30, 31, 60})
    for (const std::uint32_t parity : {0u, 1u})
      EXPECT_EQ(RandomCyclePolls(radius, parity), CountCyclePollsOneByOne(radius, parity))
          << "radius " << radius << ", parity " << parity;
}

INSTANTIATE_TEST_SUITE_P(Boards, RandomCycle, ::testing::ValuesIn(kBoards), CaseName<testing::TestParamInfo<Board>>);

// What --stats says, field by field.
std::map<std::string, std::string> StatsFields(const std::string& err) {
  std::map<std::string, std::string> fields;
  const std::size_t line = err.rfind("stats: ");
  if (line == std::string::npos) return fields;
  std::size_t at = line + 7;
  while (at < err.size() && err[at] != '\n') {
    const std::size_t end = err.find_first_of(" \n", at), equals = err.find('=', at);
    if (equals < end) fields[err.substr(at, equals - at)] = err.substr(equals + 1, end - equals - 1);
    at = end == std::string::npos ? err.size() : end + (err[end] == ' ');
  }
  return fields;
}

struct FateCase {
  const char* name;
  std::vector<std::string> arguments;
  const char *fate, *fateAt, *period, *flickering, *polls;
  std::uint64_t after = 0;  // fate_at lies past this poll (nullptr fate or fateAt: any)
};

const FateCase kFateCases[] = {
    // Boundaries fall every random cycle from the first check, at 1000 polls.
    {"LargeCycles", {"--clock", "11:10:24.65", "--keys", "0"}, "cycling", "6293023", "6292023", "10", "12585046"},
    {"SmallCycles", {"--clock", "12:34:56.78", "--keys", "1"}, "cycling", "6293991", "6292991", "10", "12586982"},
    {"NarrowWindowStaysOpen",
     {"--clock", "11:10:24.65", "--keys", "1,down", "--polls", "20000000"},
     "open",
     "none",
     nullptr,
     nullptr,
     "20000000"},
    {"Settles", {"--clock", "12:34:56.78", "--keys", "0"}, "settled", "228000", nullptr, nullptr, "228000"},
    {"Dies", {"--clock", "12:34:56.78", "--keys", "0,@3000,right"}, "died", "6000", nullptr, nullptr, "6000"},
    // Any key the program reads starts the watch again, at the next check
    // (the board is in its cycle by then): one that does nothing, the window
    // moved and back, the quit prompt left again.
    {"KeyRestarts",
     {"--clock", "11:10:24.65", "--keys", "0,@9000000,a"},
     "cycling",
     "9001000",
     "6292023",
     "10",
     "15293023"},
    {"ArrowsRestart",
     {"--clock", "11:10:24.65", "--keys", "0,@9000000,right,@9000500,left", "--polls", "40000000"},
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     9'000'500},
    {"QuitPromptRestarts",
     {"--clock", "11:10:24.65", "--keys", "0,@9000000,esc,@9000100,esc"},
     "cycling",
     "9001000",
     "6292023",
     nullptr,
     "15293023",
     9'000'100},
};

// Shown by their names when they fail.
void PrintTo(const Board& b, std::ostream* os) { *os << b.name; }
void PrintTo(const FateCase& c, std::ostream* os) { *os << c.name; }

class RunFate : public ::testing::TestWithParam<FateCase> {};

TEST_P(RunFate, StatsSayIt) {
  const FateCase& c = GetParam();
  std::vector<std::string> arguments{"--headless", "--until-fate", "--stats"};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  const support::Finished run = support::RunQuolbrin(arguments);
  ASSERT_TRUE(run.exited && run.status == 0) << run.err;
  // Nothing is printed besides the stats, as at an --until-settled end.
  EXPECT_EQ(run.err.rfind("stats: ", 0), 0u) << run.err;
  std::map<std::string, std::string> f = StatsFields(run.err);
  if (c.fate) {
    EXPECT_EQ(f["fate"], c.fate) << run.err;
  }
  if (c.fateAt) {
    EXPECT_EQ(f["fate_at"], c.fateAt) << run.err;
  }
  if (c.after && f["fate"] != "open") {
    EXPECT_GT(std::stoull(f["fate_at"]), c.after) << run.err;
  }
  if (c.fate) {
    EXPECT_EQ(f.count("period"), c.period != nullptr) << run.err;
  }
  if (c.period) {
    EXPECT_EQ(f["period"], c.period) << run.err;
  }
  if (c.flickering) {
    EXPECT_EQ(f["flickering"], c.flickering) << run.err;
  }
  if (c.polls) {
    EXPECT_EQ(f["polls"], c.polls) << run.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, RunFate, ::testing::ValuesIn(kFateCases), CaseName<testing::TestParamInfo<FateCase>>);

// The screen at fate_at is the screen a period later, byte for byte; within
// the period the screen differs from it somewhere, and in no more cells than
// `flickering` says.
TEST(RunFate, TheScreenRepeatsAndFlickersWithinThePeriod) {
  const std::uint64_t fateAt = 6'293'023, period = 6'292'023;
  SamplingMachine m('0', TimeOfDay{11, 10, 24, 65}, {fateAt, fateAt + period, fateAt + 2 * period},
                    fateAt + 2 * period + 1);
  m.compareFrom = fateAt;
  m.compareEvery = 997;  // out of step with the checks, to see between them
  Program program(m);
  m.view = ProgramView(program);
  RunProgram(program);
  ASSERT_EQ(m.samples.size(), 3u);
  EXPECT_TRUE(m.samples.at(fateAt).page == m.samples.at(fateAt + period).page);
  EXPECT_TRUE(m.samples.at(fateAt).page == m.samples.at(fateAt + 2 * period).page);
  EXPECT_GT(m.pagesDiffering, 0);
  EXPECT_GT(m.cellsDiffering.size(), 0u);
  EXPECT_LE(m.cellsDiffering.size(), 10u) << "flickering=10";
}

// The trace's fate column: open until the boundary that finds the cycle,
// then cycling. The watch starts at the first check, here at 500,000 polls,
// already within the cycle.
TEST(RunFate, TheTraceSaysItInItsLastColumn) {
  const support::Finished run = support::RunQuolbrin({"--headless", "--clock", "11:10:24.65", "--keys", "0", "--polls",
                                                      "13500000", "--trace", "-", "--trace-every", "500000"});
  ASSERT_TRUE(run.exited && run.status == 0) << run.err;
  std::size_t at = run.out.find('\n') + 1;
  while (at < run.out.size()) {
    const std::size_t end = run.out.find('\n', at);
    const std::string row = run.out.substr(at, end - at);
    const std::string fate = row.substr(row.rfind(',') + 1);
    const std::uint64_t polls = std::stoull(row.substr(0, row.find(',')));
    EXPECT_EQ(fate, polls < 500'000 + 6'292'023 ? "open" : "cycling") << row;
    at = end + 1;
  }
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')).substr(run.out.find(",settled,")), ",settled,fate");
}

}  // namespace

namespace {

// What the window's title and the page's status line say of the board: the
// window, polls and live cells, and the fate once it is cycling; nothing
// before the board runs.
TEST(RunFate, TheStatusSaysTheWindowPollsLiveCellsAndFate) {
  const auto statusAfter = [](std::uint64_t polls, const char* keys = "0") {
    MachineSettings settings;
    settings.clock = TimeOfDay{11, 10, 24, 65};
    settings.keys = ParseKeyScript(keys).keys;
    settings.polls = polls;
    settings.observe.checks = true;
    HeadlessMachine m(std::move(settings));
    Program program(m);
    RunObserved(m, program);
    return BoardStatus(m.observer(), ProgramView(program), m.state.schedule.polls);
  };
  EXPECT_EQ(statusAfter(50, "@100,0"), "") << "at the title";
  const std::string early = statusAfter(5000), cycling = statusAfter(12'600'000);
  EXPECT_EQ(early.rfind("[1, 2], 5,000 polls, ", 0), 0u) << early;
  EXPECT_EQ(early.substr(early.size() - 5), " live") << early;
  EXPECT_EQ(cycling.rfind("[1, 2], 12,600,000 polls, 1,", 0), 0u) << cycling;
  EXPECT_NE(cycling.find(" live, cycling: repeats every 6,292,023 polls, 10 cells flicker"), std::string::npos)
      << cycling;
}

}  // namespace
