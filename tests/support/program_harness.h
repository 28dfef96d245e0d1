#pragma once
// Helpers for the tests of the program's own routines: a headless machine
// and a program on it for direct calls, whole in-process runs, and reading
// the screen back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "app/main_flow.h"
#include "automaton/grid.h"
#include "board/geometry.h"
#include "screen/keyboard.h"
#include "screen/machine.h"
#include "services/keys/key_script.h"
#include "services/scripted/headless_machine.h"

namespace harness {

// The clock of every reference run.
inline constexpr TimeOfDay kClock{12, 34, 56, 78};

inline std::vector<ScriptKey> Keys(std::string_view script) {
  KeyScriptResult parsed = ParseKeyScript(script);
  EXPECT_EQ(parsed.error, "") << script;
  return parsed.keys;
}

// A machine and a program on it, for calling the program's routines one by
// one. The poll limit keeps a routine that waits for a key from waiting
// forever.
struct BoundMachine {
  HeadlessMachine m;
  Program program;
  explicit BoundMachine(bool sixteenColour = true, std::vector<ScriptKey> keys = {}, std::uint64_t polls = 1000)
      : m(MachineSettings{sixteenColour, kClock, std::move(keys), polls}), program(m) {}
  BoundMachine(const BoundMachine&) = delete;
  BoundMachine& operator=(const BoundMachine&) = delete;
  MachineState& state() { return m.state; }
};

// boardRadius, its geometry and an empty cell grid, as the main flow leaves
// them just before it draws the board.
inline void SetUpBoard(Program& program, std::int16_t n) {
  program.boardRadius = n;
  SetUpGeometry(program);
  CreateCellGrid(program, -1, static_cast<std::int16_t>(2 * n + 1));
}

// A whole run of the program in-process; the machine and the program's
// state outlive it.
struct Run {
  std::unique_ptr<HeadlessMachine> m;
  std::unique_ptr<Program> program;
  ProgramEnd::Reason how = ProgramEnd::Reason::Ended;
  int status = -1;
  const MachineState& state() const { return m->state; }
  ProgramView view() const { return ProgramView(*program); }
};

inline Run RunWith(std::vector<ScriptKey> keys, std::uint64_t polls, bool sixteenColour = true,
                   TimeOfDay clock = kClock) {
  Run run;
  run.m = std::make_unique<HeadlessMachine>(MachineSettings{sixteenColour, clock, std::move(keys), polls});
  run.program = std::make_unique<Program>(*run.m);
  run.status = RunObserved(*run.m, *run.program, &run.how);
  return run;
}

inline Run RunScript(std::string_view script, std::uint64_t polls, bool sixteenColour = true) {
  return RunWith(Keys(script), polls, sixteenColour);
}

inline std::uint8_t Pixel(const MachineState& s, int x, int y) {
  return s.display.pages[0][static_cast<std::size_t>(y * kScreenWidth + x)];
}
inline void SetPixel(MachineState& s, int x, int y, std::uint8_t colour) {
  s.display.pages[0][static_cast<std::size_t>(y * kScreenWidth + x)] = colour;
}

// The smallest rectangle holding every pixel of one colour on page 0.
struct Box {
  int left = kScreenWidth, top = kScreenHeight, right = -1, bottom = -1;
  long pixels = 0;
  bool empty() const { return pixels == 0; }
  int centreX() const { return (left + right) / 2; }
  int centreY() const { return (top + bottom) / 2; }
};

inline Box FindColour(const MachineState& s, std::uint8_t colour) {
  Box b;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (Pixel(s, x, y) == colour) {
        b.left = std::min(b.left, x), b.right = std::max(b.right, x);
        b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
        ++b.pixels;
      }
  return b;
}

inline long CountNonZero(const MachineState& s) {
  long n = 0;
  for (const std::uint8_t p : s.display.pages[0]) n += p != 0;
  return n;
}

// The disc of a cell or legend entry: solid, symmetric, `radius` pixels from
// its centre along both axes, and nothing of its colour within one pixel
// outside that square. Checks every pixel of the square around it.
inline void ExpectDisc(const MachineState& s, int cx, int cy, int radius, std::uint8_t colour) {
  int wrong = 0;
  for (int dy = -radius - 1; dy <= radius + 1; ++dy)
    for (int dx = -radius - 1; dx <= radius + 1; ++dx) {
      const int d2 = dx * dx + dy * dy;
      const std::uint8_t p = Pixel(s, cx + dx, cy + dy);
      if (d2 < radius * radius || (d2 == radius * radius && (dx == 0 || dy == 0))) {
        if (p != colour) ++wrong;  // inside, or an end of a radius along an axis
      } else if (std::abs(dx) > radius || std::abs(dy) > radius) {
        if (p == colour && colour != 0) ++wrong;  // beyond the disc's square
      }
    }
  EXPECT_EQ(wrong, 0) << "disc of colour " << int(colour) << " radius " << radius << " at (" << cx << ", " << cy << ")";
}

// The text cells that `bytes`, Shift-JIS, fill from (row, column) on: a
// double-byte character as two cells with halves 1 and 2.
inline void ExpectText(const MachineState& s, int row, int column, std::string_view bytes, std::uint8_t attribute) {
  int col = column;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    ASSERT_LE(col, kTextColumns);
    const TextCell& cell = s.display.text[row - 1][col - 1];
    if (lead) {
      const auto code = static_cast<std::uint16_t>(b << 8 | static_cast<unsigned char>(bytes[i + 1]));
      const TextCell& right = s.display.text[row - 1][col];
      EXPECT_EQ(cell.code, code) << "row " << row << " column " << col;
      EXPECT_EQ(cell.half, 1) << "row " << row << " column " << col;
      EXPECT_EQ(right.code, code) << "row " << row << " column " << col + 1;
      EXPECT_EQ(right.half, 2) << "row " << row << " column " << col + 1;
      EXPECT_EQ(cell.attribute, attribute) << "row " << row << " column " << col;
      EXPECT_EQ(right.attribute, attribute) << "row " << row << " column " << col + 1;
      ++i;
      col += 2;
    } else {
      EXPECT_EQ(cell.code, b) << "row " << row << " column " << col;
      EXPECT_EQ(cell.half, 0) << "row " << row << " column " << col;
      EXPECT_EQ(cell.attribute, attribute) << "row " << row << " column " << col;
      ++col;
    }
  }
}

inline bool BlankCell(const TextCell& c) { return c.code == ' ' && c.half == 0; }

// Columns [first, last] of a row are blank.
inline int NonBlankCells(const MachineState& s, int row, int first = 1, int last = kTextColumns) {
  int n = 0;
  for (int col = first; col <= last; ++col) n += !BlankCell(s.display.text[row - 1][col - 1]);
  return n;
}

}  // namespace harness

namespace harness {

// Where the closed form puts a board cell's disc: 320 + 3 halfSide (x - N),
// 200 + apothem (x + 2y - 3N), to the nearest pixel.
inline std::pair<int, int> CellPixel(int n, int x, int y) {
  const double apothem = 90.0 / n;
  const double halfSide = apothem / std::sqrt(3.0);
  return {static_cast<int>(std::lround(320.0 + 3.0 * halfSide * (x - n))),
          static_cast<int>(std::lround(200.0 + apothem * (x + 2 * y - 3 * n)))};
}

inline bool OnBoard(int n, int x, int y) {
  return x >= 0 && y >= 0 && x <= 2 * n && y <= 2 * n && x + y >= n && x + y <= 3 * n;
}

// The six legend discs show the window [low, high].
inline void ExpectLegend(const MachineState& s, int low, int high) {
  for (int i = 1; i <= 6; ++i) {
    SCOPED_TRACE(testing::Message() << "legend disc " << i << ", window [" << low << ", " << high << "]");
    ExpectDisc(s, 20 * i + 140, 385, 7, static_cast<std::uint8_t>(low <= i && i <= high ? i : 0));
  }
}

}  // namespace harness
