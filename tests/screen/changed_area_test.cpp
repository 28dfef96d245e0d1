// The area that the services report as changed: it holds every pixel and
// text cell that a call changed, and no more than the call touched.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "screen/graphics.h"
#include "screen/program_run.h"
#include "screen/text.h"
#include "screen_fixture.h"

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ScreenRect; moved into screen_test it would no longer be picked up and failures would lose
// these readable corners.
void PrintTo(const ScreenRect& r, std::ostream* out) {
  if (r.empty()) {
    *out << "nothing";
  } else {
    *out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
  }
}

namespace screen_test {
namespace {

// The value the tables below expect where a call changes no pixel or no cell. It is compared with
// ==, so an area that has been taken has to equal a default-constructed ScreenRect, not just be
// empty.
constexpr ScreenRect kNothing{};

// Both corners are inclusive: {0, 5, 10, 5} is one row high and holds x = 0 to 10. For text cells,
// x is the column and y the row.
bool Holds(const ScreenRect& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

TEST(ChangedArea, ANewMachineHasEverythingChangedAndTakingEmptiesIt) {
  FakeMachine fresh(true);
  ChangedArea area = TakeChangedArea(fresh.state);
  EXPECT_EQ(area.pixels, kAllPixels);
  EXPECT_EQ(area.cells, kAllCells);
  // Nothing is drawn between the two calls, so the second can come back empty only because the
  // first one reset the area.
  area = TakeChangedArea(fresh.state);
  EXPECT_TRUE(area.pixels.empty());
  EXPECT_TRUE(area.cells.empty());
}

struct ChangedAreaTest : ScreenTest {
  // Row and column count from 1, while the reported cells count from 0: Write(3, 5, "abc") touches
  // {4, 2, 6, 2}.
  void Write(std::int16_t row, std::int16_t column, const char* text, bool endLine = false) {
    SetTextCursor(m, row, column);
    WriteText(m, text, endLine);
  }
};

TEST_F(ChangedAreaTest, EachServiceReportsWhatItChanged) {
  // A callable that does nothing, because calling an empty std::function in the loop would throw
  // std::bad_function_call.
  const std::function<void(ChangedAreaTest&)> nothing = [](ChangedAreaTest&) {};
  const struct {
    const char* what;
    // Prepares the screen; its changes are taken before `call` runs, so `pixels` and `cells`
    // describe `call` alone.
    std::function<void(ChangedAreaTest&)> setUp;
    std::function<void(ChangedAreaTest&)> call;
    ScreenRect pixels, cells;
  } cases[] = {
      {"a line", nothing, [](auto& t) { DrawLine(t.m, 10, 20, 15, 22, 1); }, {10, 20, 15, 22}, kNothing},
      {"a line partly off the screen",
       nothing,
       [](auto& t) { DrawLine(t.m, -10, 5, 10, 5, 1); },
       {0, 5, 10, 5},
       kNothing},
      {"a line off the screen", nothing, [](auto& t) { DrawLine(t.m, -50, -5, -1, -100, 1); }, kNothing, kNothing},
      {"a circle", nothing, [](auto& t) { DrawCircle(t.m, 100.0f, 100.0f, 5.0f, 1); }, {95, 95, 105, 105}, kNothing},
      {"a large circle",
       nothing,
       [](auto& t) { DrawCircle(t.m, 320.0f, 200.0f, 100.0f, 1); },
       {220, 100, 420, 300},
       kNothing},
      {"a circle at the corner",
       nothing,
       [](auto& t) { DrawCircle(t.m, 0.0f, 0.0f, 10.0f, 1); },
       {0, 0, 10, 10},
       kNothing},
      {"a circle round the screen", nothing, [](auto& t) { DrawCircle(t.m, 320.0f, 200.0f, 1000.0f, 1); }, kNothing,
       kNothing},
      {"the inside of a circle",
       [](auto& t) { DrawCircle(t.m, 50.0f, 60.0f, 4.0f, 2); },
       [](auto& t) { FloodFill(t.m, 50.0f, 60.0f, 2, 2); },
       {47, 57, 53, 63},
       kNothing},
      {"a box in another colour than its border",
       [](auto& t) {
         // Four border lines enclose columns 11 to 59 and rows 11 to 29, which is just what the
         // fill from (11, 11) should report; the border itself is not repainted.
         for (const float y : {10.0f, 30.0f}) DrawLine(t.m, 10, y, 60, y, 7);
         for (const float x : {10.0f, 60.0f}) DrawLine(t.m, x, 10, x, 30, 7);
       },
       [](auto& t) { FloodFill(t.m, 11.0f, 11.0f, 4, 7); },
       {11, 11, 59, 29},
       kNothing},
      {"the whole screen", nothing, [](auto& t) { FloodFill(t.m, 5.0f, 5.0f, 4, 7); }, kAllPixels, kNothing},
      {"a fill from the border colour", [](auto& t) { t.s.display.pages[0][5 * kScreenWidth + 5] = 7; },
       [](auto& t) { FloodFill(t.m, 5.0f, 5.0f, 4, 7); }, kNothing, kNothing},
      {"a palette entry", nothing, [](auto& t) { SetPaletteEntry(t.m, 1, 0x123); }, kAllPixels, kNothing},
      {"a palette entry left alone", nothing, [](auto& t) { SetPaletteEntry(t.m, 1, -1); }, kNothing, kNothing},
      {"the palette", nothing, [](auto& t) { LoadPalette(t.m, std::vector<std::int16_t>(16, 0x321), 0); }, kAllPixels,
       kNothing},
      {"a change of colour mode",
       nothing,
       [](auto& t) { SetScreenMode(t.m, 0, 3, 0, 0); },
       kAllPixels,
       {0, 0, kTextColumns - 1, kTextRows - 2}},
      {"the page shown", nothing, [](auto& t) { SetScreenMode(t.m, 0, 1, 0, 1); }, kAllPixels, kNothing},
      {"the page drawn on", nothing, [](auto& t) { SetScreenMode(t.m, 0, 1, 1, 0); }, kNothing, kNothing},
      {"the whole screen cleared", nothing, [](auto& t) { ClearScreen(t.m, ClearWhat::Whole); }, kAllPixels, kAllCells},
      {"the text window cleared",
       nothing,
       [](auto& t) { ClearScreen(t.m, ClearWhat::TextWindow); },
       kNothing,
       {0, 0, kTextColumns - 1, kTextRows - 2}},
      {"text", nothing, [](auto& t) { t.Write(3, 5, "abc"); }, kNothing, {4, 2, 6, 2}},
      {"a double-byte character", nothing, [](auto& t) { t.Write(3, 10, "\x82\xA0"); }, kNothing, {9, 2, 10, 2}},
      {"the right half of a double-byte character",
       [](auto& t) { t.Write(3, 10, "\x82\xA0"); },
       [](auto& t) { t.Write(3, 11, "x"); },
       kNothing,
       {9, 2, 10, 2}},
      {"the left half of a double-byte character",
       [](auto& t) { t.Write(3, 10, "\x82\xA0"); },
       [](auto& t) { t.Write(3, 10, "x"); },
       kNothing,
       {9, 2, 10, 2}},
      {"a line ended on row 24, which scrolls",
       nothing,
       [](auto& t) { t.Write(24, 1, "", true); },
       kNothing,
       {0, 0, kTextColumns - 1, kTextRows - 2}},
      {"text on row 25", nothing, [](auto& t) { t.Write(25, 80, "z"); }, kNothing, {79, 24, 79, 24}},
      {"the cursor and the text colour", nothing,
       [](auto& t) {
         // Both set state that only later writes use, so neither the pixels nor the cells count as
         // changed.
         SetTextCursor(t.m, 9, 9);
         SetTextColour(t.m, 3);
       },
       kNothing, kNothing},
      {"the end of the run", nothing, [](auto& t) { EXPECT_THROW(EndProgram(t.m), ProgramEnd); }, kAllPixels,
       kAllCells},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a new state, so that pixels, palette or text left by one case cannot
    // alter the next.
    s = MachineState(true);
    ChangedAreaTest& t = *this;
    c.setUp(t);
    // A new state reports everything as changed, and setUp may have drawn as well. Without this
    // call those areas would be merged into the one under test.
    TakeChangedArea(s);
    // Copied after setUp and before the call, so the comparison below sees the call's own changes.
    const MachineState before = s;
    c.call(t);
    const ChangedArea area = TakeChangedArea(s);
    EXPECT_EQ(area.pixels, c.pixels);
    EXPECT_EQ(area.cells, c.cells);
    // The two expectations above pin the rectangle itself; this count checks separately that no
    // changed pixel or cell lies beyond it. The reverse is not required: showing the other page
    // reports all pixels though the stored ones may stay the same.
    int outside = 0;
    // Both pages are held against the same rectangle, so a stray write to the page not shown is
    // caught too.
    for (int page = 0; page < 2; ++page)
      for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
          const auto at = static_cast<std::size_t>(y * kScreenWidth + x);
          // The condition adds 1 for a pixel that differs and lies outside, otherwise 0.
          outside += before.display.pages[page][at] != s.display.pages[page][at] && !Holds(area.pixels, x, y);
        }
    for (int row = 0; row < kTextRows; ++row)
      for (int column = 0; column < kTextColumns; ++column) {
        const TextCell &a = before.display.text[row][column], &b = s.display.text[row][column];
        // Comparing `half` as well catches a double-byte character that is broken up: writing "x"
        // over its right half at column 11 also affects column 10, hence the expected {9, 2, 10,
        // 2}.
        outside +=
            (a.code != b.code || a.attribute != b.attribute || a.half != b.half) && !Holds(area.cells, column, row);
      }
    EXPECT_EQ(outside, 0) << "changes outside the area";
  }
}

// Areas gather from call to call until taken, as one bounding rectangle and not as a list of
// separate ones.
TEST_F(ChangedAreaTest, DrawingsAddUp) {
  // Anything still pending would widen the rectangles checked at the end.
  TakeChangedArea(s);
  DrawCircle(m, 100.0f, 100.0f, 4.0f, 1);
  FloodFill(m, 100.0f, 100.0f, 1, 1);
  DrawLine(m, 300, 250, 310, 252, 2);
  Write(2, 70, "ab");
  Write(20, 3, "c");
  const ChangedArea area = TakeChangedArea(s);
  // The circle spans 96 to 104 both ways, the fill stays inside it, and the line reaches (310,
  // 252), so the union runs from (96, 96) to (310, 252).
  EXPECT_EQ(area.pixels, (ScreenRect{96, 96, 310, 252}));
  // "ab" covers columns 69 and 70 of row 1 and "c" column 2 of row 19, counted from 0; the left
  // edge comes from the second write and the right edge from the first.
  EXPECT_EQ(area.cells, (ScreenRect{2, 1, 70, 19}));
}

}  // namespace
}  // namespace screen_test
