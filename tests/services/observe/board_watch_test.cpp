#include "services/observe/board_watch.h"

#include <gtest/gtest.h>

#include "services/observe/run_observer.h"

#include <cstdint>
#include <string>
#include <vector>

#include "automaton/grid.h"
#include "automaton/rule_window.h"
#include "board/cell.h"
#include "board/geometry.h"
#include "support/program_harness.h"
#include "support/reference_program.h"

namespace {

using harness::OnBoard;

// Cell (x, y) on the board of the fixture.
struct Cell {
  int x, y;
};

// A board built by hand with the program's own grid and drawing: the cells
// listed are live and drawn in their live-neighbour counts, unless `shown`
// says otherwise.
class BoardFixture : public ::testing::Test {
 public:
  static constexpr std::int16_t kN = 18;
  harness::BoundMachine bound;
  Program& program = bound.program;
  BoardWatch watch;

  BoardFixture() {
    harness::SetUpBoard(program, kN);
    WatchBoard(watch, view());
  }
  ProgramView view() const { return ProgramView(program); }
  int Count(int x, int y) {
    const auto at = [this](int a, int b) {
      return int{program.cellGrid(static_cast<std::int16_t>(a), static_cast<std::int16_t>(b))};
    };
    return at(x, y - 1) + at(x + 1, y - 1) + at(x + 1, y) + at(x, y + 1) + at(x - 1, y + 1) + at(x - 1, y);
  }
  void Draw(int x, int y, int colour) {
    DrawCell(program, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(colour));
  }
  // Makes the cells live, then draws every live cell in its count.
  void Live(const std::vector<Cell>& cells) {
    for (const Cell c : cells) program.cellGrid(static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y)) = 1;
    Redraw();
  }
  void Kill(Cell c) {
    program.cellGrid(static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y)) = 0;
    Draw(c.x, c.y, 0);
    Redraw();
  }
  void Redraw() {
    for (int x = 0; x <= 2 * kN; ++x)
      for (int y = 0; y <= 2 * kN; ++y)
        if (OnBoard(kN, x, y) && program.cellGrid(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)) == 1)
          Draw(x, y, Count(x, y));
  }
  // The live cells within `r` steps of the centre.
  static std::vector<Cell> Hexagon(int r) {
    std::vector<Cell> cells;
    for (int dx = -r; dx <= r; ++dx)
      for (int dy = -r; dy <= r; ++dy)
        if (std::abs(dx + dy) <= r) cells.push_back(Cell{kN + dx, kN + dy});
    return cells;
  }
  const MachineState& state() { return bound.state(); }
};

// Every cell's centre is where DrawCell puts its disc, for both board sizes,
// and the watch holds exactly the board's cells.
TEST(BoardWatchGeometry, CentresAreWhereTheDiscsAre) {
  for (const std::int16_t n : {std::int16_t{18}, std::int16_t{30}}) {
    SCOPED_TRACE(n);
    harness::BoundMachine bound;
    Program& program = bound.program;
    harness::SetUpBoard(program, n);
    BoardWatch watch;
    WatchBoard(watch, ProgramView(program));
    ASSERT_EQ(watch.pixelIndex.size(), static_cast<std::size_t>(3 * n * n + 3 * n + 1));
    ASSERT_EQ(watch.columns.size(), static_cast<std::size_t>(2 * n + 1));
    std::size_t i = 0, wrong = 0;
    for (std::int16_t x = 0; x <= 2 * n; ++x) {
      const BoardColumn& column = watch.columns[static_cast<std::size_t>(x)];
      wrong += static_cast<std::size_t>(column.firstCell) != i;
      std::int32_t k = 0;
      for (std::int16_t y = 0; y <= 2 * n; ++y) {
        if (!OnBoard(n, x, y)) continue;
        const auto [px, py] = harness::CellPixel(n, x, y);
        wrong += watch.pixelIndex[i] != py * kScreenWidth + px;
        wrong += column.gridStart + k != &program.cellGrid(x, y) - program.cellGrid.cells.data();
        DrawCell(program, x, y, 4);
        wrong += bound.state().display.pages[0][static_cast<std::size_t>(watch.pixelIndex[i])] != 4;
        DrawCell(program, x, y, 0);
        ++i, ++k;
      }
      wrong += k != column.length;
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(watch.pixelIndex[static_cast<std::size_t>(watch.pixelIndex.size() / 2)], 200 * kScreenWidth + 320);
  }
}

// The window the observers read from the program is the one its legend
// shows, before the board, while it runs, at the quit prompt and after it.
TEST(ObservedRuleWindow, IsTheOneTheLegendShows) {
  const struct {
    const char* script;
    std::uint64_t polls;
    ProgramPhase phase;
    int low, high;  // 0, 0: no window yet
  } cases[] = {
      {"", 5, ProgramPhase::Ended, 0, 0},
      {"1", 100, ProgramPhase::Ended, 1, 2},
      {"1,@10,down", 100, ProgramPhase::Ended, 1, 1},
      {"0,@10,up,up,up,up,up,right", 100, ProgramPhase::Ended, 1, 6},
      {"0,@10,right,right,right,@20,up,left", 100, ProgramPhase::Ended, 3, 5},
      {"1,@10,right,esc", 100, ProgramPhase::Ended, 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const harness::Run run = harness::RunScript(c.script, c.polls);
    const ProgramView view = run.view();
    EXPECT_EQ(view.phase(), c.phase);
    EXPECT_EQ(view.hasRuleWindow(), c.low != 0);
    if (c.low == 0) continue;
    const RuleWindow w = RuleWindowOf(view);
    EXPECT_EQ(w.low, c.low);
    EXPECT_EQ(w.high, c.high);
    harness::ExpectLegend(run.state(), w.low, w.high);
  }
}

// A live hexagon of radius 2 under [3, 6]: its corners count 3, its edges 4,
// its inside 6, and the dead cells around it 1 or 2.
TEST_F(BoardFixture, SettledAndEachWayOfNotBeingSettled) {
  struct Case {
    const char* name;
    void (*change)(BoardFixture&);
    RuleWindow window;
    bool settled;
  };
  const Case cases[] = {
      {"the hexagon", [](BoardFixture&) {}, {3, 6}, true},
      {"an empty board under the starting window",
       [](BoardFixture& f) {
         for (const Cell c : Hexagon(2)) f.Kill(c);
       },
       {1, 2},
       true},
      {"corners out of the window", [](BoardFixture&) {}, {4, 6}, false},
      {"a pair in a corner of the board, each counting 1",
       [](BoardFixture& f) {
         f.Live({{kN, 0}, {kN + 1, 0}});
       },
       {3, 6},
       false},
      {"a dead hole in the middle, counting 6",
       [](BoardFixture& f) {
         f.Kill({kN, kN});
       },
       {3, 6},
       false},
      {"a live cell shown in the wrong colour", [](BoardFixture& f) { f.Draw(kN + 1, kN, 5); }, {3, 6}, false},
      {"a dead cell that shows a colour", [](BoardFixture& f) { f.Draw(2, 2 * kN - 2, 2); }, {3, 6}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::int16_t x = -1; x <= 2 * kN + 1; ++x)
      for (std::int16_t y = -1; y <= 2 * kN + 1; ++y) program.cellGrid(x, y) = 0;
    std::fill(bound.state().display.pages[0].begin(), bound.state().display.pages[0].end(), 0);
    Live(Hexagon(2));
    c.change(*this);
    WatchBoard(watch, view());  // a board of its own, not one the watch remembers
    const std::vector<std::uint8_t> page = state().display.pages[0];
    const std::vector<std::int16_t> grid = program.cellGrid.cells;
    EXPECT_EQ(BoardSettled(watch, view(), state(), c.window), c.settled);
    EXPECT_EQ(CountTraceRow(watch, view(), state(), 0, c.window).settled, c.settled);
    EXPECT_TRUE(page == state().display.pages[0] && grid == program.cellGrid.cells) << "the check changes nothing";
  }
}

// live, colour1-6 and changed of a hand-made board, row after row.
TEST_F(BoardFixture, TraceRowsCountShownColoursAndChanges) {
  Live(Hexagon(1));  // the centre counts 6, the ring cells 3 each
  TraceRow row = CountTraceRow(watch, view(), state(), 1000, {1, 2});
  EXPECT_EQ(row.polls, 1000u);
  EXPECT_EQ(row.live, 7);
  EXPECT_EQ(std::vector<int>(row.colour, row.colour + 6), (std::vector<int>{0, 0, 6, 0, 0, 1}));
  EXPECT_EQ(row.changed, 7) << "against the empty board before the first row";
  EXPECT_FALSE(row.settled);

  row = CountTraceRow(watch, view(), state(), 2000, {1, 2});
  EXPECT_EQ(row.changed, 0);

  // One cell dies; the centre keeps its colour 6 until it is drawn again; one
  // ring cell is drawn in colour 2 and one is redrawn in its colour 3.
  program.cellGrid(kN, kN - 1) = 0;
  Draw(kN, kN - 1, 0);
  Draw(kN + 1, kN, 2);
  Draw(kN - 1, kN + 1, 3);
  // A live cell whose disc was wiped counts in no colour.
  Draw(kN - 1, kN, 0);
  row = CountTraceRow(watch, view(), state(), 3000, {1, 2});
  EXPECT_EQ(row.live, 6);
  EXPECT_EQ(std::vector<int>(row.colour, row.colour + 6), (std::vector<int>{0, 1, 3, 0, 0, 1}));
  EXPECT_EQ(row.changed, 3);
}

// Rows of real runs, against the reference's account of the same runs: the
// window the program keeps, the counts of cells and colours, and the changes
// between two rows.
TEST(TraceRowsOfRuns, AgreeWithTheReference) {
  struct Case {
    const char* script;
    std::uint64_t first, second;
  };
  for (const Case c : {Case{"1", 3000, 9000}, Case{"0,@4000,up,up,@20000,right", 15000, 30000},
                       Case{"0,@2000,down,@30000,right,right", 25000, 60000}}) {
    SCOPED_TRACE(c.script);
    BoardWatch watch;
    TraceRow rows[2];
    harness::ReferenceRun refs[2];
    for (int i = 0; i < 2; ++i) {
      const std::uint64_t polls = i == 0 ? c.first : c.second;
      const harness::Run run = harness::RunScript(c.script, polls);
      if (i == 0) WatchBoard(watch, run.view());
      ASSERT_TRUE(run.view().hasRuleWindow());
      rows[i] = CountTraceRow(watch, run.view(), run.state(), run.state().schedule.polls, RuleWindowOf(run.view()));
      refs[i] = harness::ReferenceProgram(harness::Keys(c.script), polls, harness::kClock);
    }
    for (int i = 0; i < 2; ++i) {
      const harness::ReferenceRun& ref = refs[i];
      EXPECT_EQ(rows[i].window.low, ref.low);
      EXPECT_EQ(rows[i].window.high, ref.high);
      EXPECT_EQ(rows[i].live, ref.live());
      int colours[6] = {}, changed = 0;
      for (int x = 0; x <= 2 * ref.n; ++x)
        for (int y = 0; y <= 2 * ref.n; ++y) {
          if (!ref.onBoard(x, y)) continue;
          if (ref.at(x, y) == 1 && ref.colourAt(x, y) >= 1) ++colours[ref.colourAt(x, y) - 1];
          const bool before = i == 0 ? false : refs[0].at(x, y) == 1;
          const int shownBefore = i == 0 ? 0 : refs[0].colourAt(x, y);
          changed += (ref.at(x, y) == 1) != before || ref.colourAt(x, y) != shownBefore;
        }
      for (int k = 0; k < 6; ++k) EXPECT_EQ(rows[i].colour[k], colours[k]) << "colour " << k + 1;
      EXPECT_EQ(rows[i].changed, changed) << "row " << i;
    }
    EXPECT_GT(rows[1].changed, 0);
  }
}

}  // namespace
