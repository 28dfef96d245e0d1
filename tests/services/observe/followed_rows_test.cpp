// A trace row reads again only the cells drawn since the row before, when
// nothing else can have changed. These hold every such row to the row that
// reads every cell of the same screen and grid.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "automaton/grid.h"
#include "automaton/update_loop.h"
#include "board/cell.h"
#include "board/frame.h"
#include "screen/text.h"
#include "services/observe/board_watch.h"
#include "support/program_harness.h"

namespace {

std::string RowText(const TraceRow& row) {
  std::ostringstream text;
  text << "live " << row.live << ", colours";
  for (const int c : row.colour) text << ' ' << c;
  text << ", changed " << row.changed << ", settled " << row.settled;
  return text.str();
}

// At rows a random number of polls apart, now and then far enough apart
// for a thousand draws between them or for the draws to overrun the log,
// compares the row
// of a watch that follows the draws with one that reads every cell.
class RowMachine final : public ScriptedMachine {
 public:
  // The base's schedule could not ask this machine for its first row.
  RowMachine(MachineSettings settings, std::uint64_t seed) : ScriptedMachine(std::move(settings)), random_(seed) {
    state.schedule.pollAttention = 1;
  }
  int rows = 0, wrong = 0;

 private:
  void polled() override {
    if (state.schedule.polls < nextRow_) return;
    const std::uint64_t kind = random_() % 20;
    nextRow_ = state.schedule.polls + (kind == 0  ? 30'000 + random_() % 30'000
                                       : kind < 3 ? 5'000 + random_() % 20'000
                                                  : 1 + random_() % 3000);
    const ProgramView& view = program();
    if (!view.loaded() || !view.hasGrid()) return;
    if (followed_.radius != view.boardRadius()) {
      WatchBoard(followed_, view);
      WatchBoard(read_, view);
    }
    const RuleWindow window = RuleWindowOf(view);
    read_.followed = false;
    const TraceRow expected = CountTraceRow(read_, view, state, state.schedule.polls, window);
    const TraceRow row = CountTraceRow(followed_, view, state, state.schedule.polls, window);
    ++rows;
    if (RowText(row) != RowText(expected)) {
      ++wrong;
      ADD_FAILURE() << "row at " << state.schedule.polls << ": " << RowText(row) << ", read " << RowText(expected);
    }
  }
  std::uint64_t nextVisitPoll() const override { return nextRow_; }
  void visited() override {}
  void waitInHold() override {
    if (!holdOver() && !typeScriptKeyInHold()) throw ProgramEnd{ProgramEnd::Reason::PoweredOff};
  }
  TimeOfDay localTime() override { return harness::kClock; }

  std::mt19937_64 random_;
  std::uint64_t nextRow_ = 1;
  BoardWatch followed_, read_;
};

// The board's key, then keys at random polls: arrows, Esc and back, a hold
// and its release, a key the loop ignores; rarely a break, which ends the run.
std::string RandomScript(std::mt19937_64& random, std::uint64_t polls) {
  static const char* const kKeys[] = {"up", "down", "left", "right", "up", "down", "a", "esc,esc", "ctrl-s,b"};
  std::ostringstream script;
  script << (random() % 2 ? "0" : "1");
  for (std::uint64_t at = 0;;) {
    at += 1 + random() % 60000;
    if (at >= polls) break;
    script << ",@" << at << ',' << (random() % 50 == 0 ? "stop" : kKeys[random() % std::size(kKeys)]);
  }
  return script.str();
}

TEST(FollowedRows, EqualTheRowsThatReadEveryCell) {
  std::mt19937_64 random(20270104);
  for (int run = 0; run < 8; ++run) {
    const std::uint64_t polls = 300'000 + random() % 500'000;
    const bool sixteenColour = run % 4 != 3;
    const std::string script = RandomScript(random, polls);
    SCOPED_TRACE(testing::Message() << "run " << run << ": " << script);
    RowMachine m(MachineSettings{sixteenColour, harness::kClock, harness::Keys(script), polls}, random());
    RunObserved(m);
    EXPECT_GT(m.rows, 30);
    EXPECT_EQ(m.wrong, 0);
  }
}

// A screen that disagrees with the grid when the loop starts: dead cells
// lit, live cells dark or in a colour not their count, rings with a dark
// centre. A pick that gives such a cell the colour it shows changes its
// state and draws nothing, which the rows must see all the same.
TEST(FollowedRows, SeeStatesThatChangeWithoutADraw) {
  for (const std::int16_t n : {std::int16_t{18}, std::int16_t{30}}) {
    SCOPED_TRACE(n);
    RowMachine m(MachineSettings{true, harness::kClock, {}, 150'000}, static_cast<std::uint64_t>(n));
    Program program(m);
    m.watch(ProgramView(program));
    harness::SetUpBoard(program, n);
    SetTextColour(program.machine, 7);
    DrawBoard(program);
    SeedCentre(program);
    int k = 0;
    for (std::int16_t x = 0; x <= 2 * n; ++x)
      for (std::int16_t y = 0; y <= 2 * n; ++y) {
        if (!harness::OnBoard(n, x, y)) continue;
        switch (k++ % 6) {
          case 1: DrawCell(program, x, y, 3); break;
          case 2:
            program.cellGrid(x, y) = 1;
            DrawCell(program, x, y, 6);
            break;
          case 3: {
            const CellCentre centre = CentreOfCell(program, x, y);
            DrawCircle(program.machine, centre.x, centre.y, program.cellApothem - 1.0f, 2);
            break;
          }
          case 4: program.cellGrid(x, y) = 1; break;
          default: break;
        }
      }
    try {
      RunAutomaton(program);
    } catch (const ProgramEnd&) {
    }
    m.watch(ProgramView());
    EXPECT_GT(m.rows, 10);
    EXPECT_EQ(m.wrong, 0);
  }
}

}  // namespace
