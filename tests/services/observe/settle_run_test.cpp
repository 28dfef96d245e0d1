// The settled check on whole runs of the program: a machine that asks it
// every 1000 polls, as the hosts do.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/main_flow.h"
#include "automaton/grid.h"
#include "board/geometry.h"
#include "screen/failure.h"
#include "screen/keyboard.h"
#include "services/observe/board_watch.h"
#include "services/observe/run_observer.h"
#include "support/program_harness.h"

namespace {

// Types the title key, then every 1000 polls checks the board; powers off
// at `polls`, or sooner once the board has settled.
class CheckingMachine final : public Machine {
 public:
  // After the board settles the run goes on for `afterSettling` polls.
  CheckingMachine(char key, std::uint64_t polls, TimeOfDay clock, std::uint64_t afterSettling)
      : Machine(true), polls_(polls), afterSettling_(afterSettling), clock_(clock) {
    TypeKey(state, KeyString::Char(key));
    state.schedule.pollAttention = kEvery;
  }
  ProgramView view;  // the program that runs on the machine, handed over by the test
  std::optional<std::uint64_t> settledAt;
  std::vector<std::uint8_t> pageAtSettle;
  std::vector<std::int16_t> gridAtSettle;
  int unsettledAfterSettling = 0;
  RuleWindow window;
  TraceRow lastRow;  // a row every 1000 polls too, on a watch of its own
  int rowsDisagreeing = 0, rowsChangedAfterSettling = 0, rowsWrong = 0, rowsChecked = 0;

  // The row against the board read cell by cell, and the settled check
  // worked out from the rule itself.
  bool RowAsRead(const TraceRow& row) {
    const ProgramView& program = view;
    const int n = program.boardRadius();
    std::vector<int> now;
    int live = 0, colour[7] = {}, canChange = 0;
    const CellGrid& grid = program.cellGrid();
    const auto at = [&grid](int x, int y) {
      return int{grid(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y))};
    };
    for (int x = 0; x <= 2 * n; ++x)
      for (int y = 0; y <= 2 * n; ++y) {
        if (!harness::OnBoard(n, x, y)) continue;
        const auto [px, py] = harness::CellPixel(n, x, y);
        const int shown = harness::Pixel(state, px, py), alive = at(x, y);
        now.push_back(alive << 7 | shown);
        live += alive;
        if (alive && shown >= 1 && shown <= 6) ++colour[shown];
        const int count =
            at(x, y - 1) + at(x + 1, y - 1) + at(x + 1, y) + at(x, y + 1) + at(x - 1, y + 1) + at(x - 1, y);
        const bool inside = window.low <= count && count <= window.high;
        const bool pickChanges = inside ? (!alive || shown != count) : (alive || shown != 0);
        canChange += pickChanges;
      }
    int changed = 0;
    for (std::size_t i = 0; i < now.size(); ++i) changed += now[i] != (previous_.empty() ? 0 : previous_[i]);
    previous_ = now;
    ++rowsChecked;
    bool same = row.live == live && row.changed == changed && row.settled == (canChange == 0);
    for (int k = 1; k <= 6; ++k) same = same && row.colour[k - 1] == colour[k];
    if (!same)
      ADD_FAILURE() << "row at " << row.polls << ": live " << row.live << " (read " << live << "), changed "
                    << row.changed << " (" << changed << "), settled " << row.settled << " (" << (canChange == 0)
                    << ")";
    return same;
  }

  void keyboardPolled() override {
    if (state.schedule.polls >= polls_) throw ProgramEnd{ProgramEnd::Reason::PoweredOff};
    state.schedule.pollAttention = state.schedule.polls + kEvery;
    const ProgramView& program = view;
    if (program.phase() != ProgramPhase::Board) return;
    if (watch_.pixelIndex.empty()) {
      WatchBoard(watch_, program);
      WatchBoard(rows_, program);
    }
    window = RuleWindowOf(program);
    const bool settled = BoardSettled(watch_, program, state, window);
    lastRow = CountTraceRow(rows_, program, state, state.schedule.polls, window);
    if (lastRow.settled != settled) ++rowsDisagreeing;
    if (settledAt && lastRow.changed != 0) ++rowsChangedAfterSettling;
    rowsWrong += !RowAsRead(lastRow);
    if (settled && !settledAt) {
      settledAt = state.schedule.polls;
      pageAtSettle = state.display.pages[0];
      gridAtSettle = program.cellGrid().cells;
      polls_ = state.schedule.polls + afterSettling_;
    }
    if (settledAt && !settled) ++unsettledAfterSettling;
  }
  void service() override {}
  void waitForKey() override { throw ProgramEnd{ProgramEnd::Reason::PoweredOff}; }
  TimeOfDay timeOfDay() override { return clock_; }

 private:
  static constexpr std::uint64_t kEvery = 1000;
  std::uint64_t polls_, afterSettling_;
  TimeOfDay clock_;
  BoardWatch watch_, rows_;
  std::vector<int> previous_;
};

// At 12:34:56.78 under the starting window [1, 2] the large board settles
// after about 250,000 polls; from then on, a million more polls change
// neither the grid nor a pixel, and every later check agrees.
TEST(SettleRun, TheLargeBoardSettlesAndThenNothingChanges) {
  CheckingMachine m('0', UINT64_MAX, TimeOfDay{12, 34, 56, 78}, 1'000'000);
  Program program(m);
  m.view = ProgramView(program);
  ASSERT_EQ(RunProgram(program), 0);
  ASSERT_TRUE(m.settledAt.has_value()) << "not settled after " << m.state.schedule.polls << " polls";
  RecordProperty("settled_at", std::to_string(*m.settledAt));
  std::printf("settled_at=%llu\n", static_cast<unsigned long long>(*m.settledAt));
  EXPECT_EQ(m.window.low, 1);
  EXPECT_EQ(m.window.high, 2);
  EXPECT_GT(*m.settledAt, 150'000u);
  EXPECT_LT(*m.settledAt, 400'000u);
  EXPECT_EQ(m.state.schedule.polls, *m.settledAt + 1'000'000);
  EXPECT_EQ(m.unsettledAfterSettling, 0);
  EXPECT_TRUE(m.pageAtSettle == m.state.display.pages[0]) << "a pixel changed after settling";
  EXPECT_TRUE(m.gridAtSettle == program.cellGrid.cells) << "a cell changed after settling";
  EXPECT_EQ(m.rowsDisagreeing, 0);
  EXPECT_EQ(m.rowsChangedAfterSettling, 0);
  EXPECT_EQ(m.rowsWrong, 0) << "of " << m.rowsChecked;
  // The last row, which the watches took without reading the board, against
  // one that reads it all.
  BoardWatch fresh;
  WatchBoard(fresh, ProgramView(program));
  EXPECT_TRUE(BoardSettled(fresh, ProgramView(program), m.state, m.window));
  const TraceRow full = CountTraceRow(fresh, ProgramView(program), m.state, m.state.schedule.polls, m.window);
  EXPECT_EQ(full.live, m.lastRow.live);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(full.colour[k], m.lastRow.colour[k]) << "colour " << k + 1;
  std::printf("live=%d colours=%d,%d,%d,%d,%d,%d\n", full.live, full.colour[0], full.colour[1], full.colour[2],
              full.colour[3], full.colour[4], full.colour[5]);
}

}  // namespace
