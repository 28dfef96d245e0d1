/*
 * Drives the text screen through its public calls and checks the result in the display state, cell
 * by cell. Most tests place the cursor, write bytes and then compare the cells and the cursor.
 * Table-driven tests reuse one screen for their cases, so each case first puts back the state it
 * depends on, by clearing, relettering or setting fields directly. Rows 1 to 24 act as the
 * scrolling window and row 25 stands apart from it, which many of the expectations turn on.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "screen/text.h"
#include "screen_fixture.h"

namespace screen_test {
namespace {

constexpr std::string_view kQuitPrompt = "\x8F\x49\x97\xB9\x81\x48";  // 終了？
constexpr std::uint16_t kR = kReplacementCode;

struct TextScreenTest : ScreenTest {
  // Rows and columns count from 1 as the program counts them, while the array counts from 0.
  // Nothing checks the range here, so callers must stay within 1..25 and 1..80.
  const TextCell& Cell(int row, int column) const { return s.display.text[row - 1][column - 1]; }
  void ExpectCursor(int row, int column) {
    EXPECT_EQ(s.display.cursorRow, row);
    EXPECT_EQ(s.display.cursorColumn, column);
  }
  // Blank means a space that is no half of a double-byte character; the attribute is not compared.
  void ExpectBlank(int row, int column) {
    const TextCell& c = Cell(row, column);
    EXPECT_TRUE(c.code == ' ' && c.half == 0) << "row " << row << " column " << column << " holds " << c.code;
  }
  // Both cells carry the full code, and half tells left (1) from right (2). The column may be at
  // most 79, since the next one is read too.
  void ExpectDoubleByte(int row, int column, std::uint16_t code) {
    EXPECT_EQ(Cell(row, column).code, code);
    EXPECT_EQ(Cell(row, column).half, 1);
    EXPECT_EQ(Cell(row, column + 1).code, code);
    EXPECT_EQ(Cell(row, column + 1).half, 2);
  }
  // Row r holds a letter of its own in column 1.
  void LetterEveryRow() {
    // Row 1 gets 'A', row 24 'X' and row 25 'Y', so after a scroll the letter tells which row the
    // text came from. The cells are set directly, which leaves the cursor alone.
    for (int r = 1; r <= kTextRows; ++r) s.display.text[r - 1][0] = TextCell{static_cast<std::uint16_t>('@' + r), 7, 0};
  }
  void WriteAt(int row, int column, std::string_view text, bool endLine = false) {
    SetTextCursor(m, static_cast<std::int16_t>(row), static_cast<std::int16_t>(column));
    WriteText(m, text, endLine);
  }
};

TEST_F(TextScreenTest, ClearScreenWholeOrTextWindow) {
  const struct {
    ClearWhat what;
    bool clearsRow25, clearsGraphics;
  } cases[] = {{ClearWhat::Whole, true, true}, {ClearWhat::TextWindow, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what == ClearWhat::Whole ? "whole" : "text window");
    LetterEveryRow();
    // The last column of the first row, to show a clear that stops short of the row's end.
    s.display.text[0][79] = TextCell{'z', 28, 0};
    Pixel(0, 0) = 3;
    Pixel(639, 399) = 4;
    s.display.cursorRow = 10;
    s.display.cursorColumn = 10;
    ClearScreen(m, c.what);
    for (int r = 1; r < kTextRows; ++r) ExpectBlank(r, 1);
    ExpectBlank(1, 80);
    EXPECT_EQ(Cell(25, 1).code, c.clearsRow25 ? ' ' : 'Y');
    // The two corner pixels are the only ones set, so a clear that spares the graphics leaves all
    // but 2 pixels at 0.
    EXPECT_EQ(CountPixels(0), kScreenWidth * kScreenHeight - (c.clearsGraphics ? 0 : 2));
    ExpectCursor(1, 1);
  }
}

TEST_F(TextScreenTest, SetTextCursorRange) {
  const struct {
    std::int16_t row, column;
    bool ok;
  } cases[] = {
      {1, 1, true},  {25, 80, true}, {24, 40, true}, {0, 1, false},  {26, 1, false},
      {1, 0, false}, {1, 81, false}, {-1, 5, false}, {5, -1, false}, {25, 81, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
    // 3,4 is not among the cases, so a rejected call that still moved the cursor would show, even
    // if it changed one coordinate.
    s.display.cursorRow = 3;
    s.display.cursorColumn = 4;
    EXPECT_EQ(FailureCode([&] { SetTextCursor(m, c.row, c.column); }), c.ok ? 0 : kIllegalFunctionCall);
    if (c.ok) {
      ExpectCursor(c.row, c.column);
    } else {
      ExpectCursor(3, 4);
    }
  }
}

TEST_F(TextScreenTest, SetTextColourRangeAndForeground) {
  const struct {
    std::int16_t value;
    bool ok;
  } cases[] = {{0, true}, {7, true}, {28, true}, {31, true}, {-1, false}, {32, false}, {255, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    s.display.textColour = 5;
    s.display.foregroundColour = 5;
    EXPECT_EQ(FailureCode([&] { SetTextColour(m, c.value); }), c.ok ? 0 : kIllegalFunctionCall);
    EXPECT_EQ(s.display.textColour, c.ok ? c.value : 5);
    EXPECT_EQ(s.display.foregroundColour, c.ok ? c.value : 5);
  }
  // A cell keeps the colour in force when it was written: changing to 7 must not recolour the "a"
  // written with 28.
  SetTextColour(m, 28);
  WriteAt(2, 2, "a");
  SetTextColour(m, 7);
  WriteText(m, "b", false);
  EXPECT_EQ(Cell(2, 2).attribute, 28);
  EXPECT_EQ(Cell(2, 3).attribute, 7);
}

TEST_F(TextScreenTest, DoubleByteCharacterFillsTwoCells) {
  // The letter after \x49 must not be a hex digit, or the compiler would take it into the escape.
  // One cell, two cells and one cell from column 10 leave the cursor at 14.
  WriteAt(3, 10, "a\x8F\x49z");
  EXPECT_EQ(Cell(3, 10).code, 'a');
  ExpectDoubleByte(3, 11, 0x8F49);
  EXPECT_EQ(Cell(3, 13).code, 'z');
  ExpectCursor(3, 14);
}

TEST_F(TextScreenTest, QuitPromptInTheBottomRow) {
  WriteAt(25, 55, kQuitPrompt);
  ExpectDoubleByte(25, 55, 0x8F49);
  ExpectDoubleByte(25, 57, 0x97B9);
  ExpectDoubleByte(25, 59, 0x8148);
  ExpectCursor(25, 61);
  ExpectBlank(24, 1);
}

TEST_F(TextScreenTest, EndingTheLine) {
  const struct {
    int row;
    int cursorRow;
    bool scrolls;
  } cases[] = {{1, 2, false}, {23, 24, false}, {24, 24, true}, {25, 25, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    // The letters replace column 1 alone, so without this clear the "xy" of the case before would
    // still stand in its row.
    ClearScreen(m, ClearWhat::Whole);
    LetterEveryRow();
    WriteAt(c.row, 5, "xy", true);
    ExpectCursor(c.cursorRow, 1);
    if (c.scrolls) {
      // Each row now holds the letter of the row below: row 1 has 'B' and row 22 has 'W'. Row 23
      // gets the old row 24, with its 'X' and the "xy" just written.
      for (int r = 1; r <= 22; ++r) EXPECT_EQ(Cell(r, 1).code, '@' + r + 1) << r;
      EXPECT_EQ(Cell(23, 1).code, 'X');
      EXPECT_EQ(Cell(23, 5).code, 'x');
      EXPECT_EQ(Cell(23, 6).code, 'y');
      for (int col = 1; col <= kTextColumns; ++col) ExpectBlank(24, col);
    } else {
      for (int r = 1; r <= 24; ++r) EXPECT_EQ(Cell(r, 1).code, '@' + r) << r;
      EXPECT_EQ(Cell(c.row, 5).code, 'x');
    }
    EXPECT_EQ(Cell(25, 1).code, 'Y');  // row 25 never scrolls
  }
}

TEST_F(TextScreenTest, WrappingAtColumn80) {
  // A half-width character fits in column 80; the next one starts a row.
  WriteAt(5, 80, "ab");
  EXPECT_EQ(Cell(5, 80).code, 'a');
  EXPECT_EQ(Cell(6, 1).code, 'b');
  ExpectCursor(6, 2);
  // A double-byte character does not fit and goes on at once.
  WriteAt(8, 80, "\x97\xB9");
  ExpectBlank(8, 80);
  ExpectDoubleByte(9, 1, 0x97B9);
  ExpectCursor(9, 3);
  // Column 79 holds it exactly.
  WriteAt(10, 79, "\x97\xB9");
  ExpectDoubleByte(10, 79, 0x97B9);
  // From row 24 the wrap scrolls the window.
  LetterEveryRow();
  // The scroll comes before the character is stored: 'X' moves up to row 23 and the character
  // lands in columns 1 and 2 of the fresh row 24.
  WriteAt(24, 80, "\x8F\x49");
  ExpectDoubleByte(24, 1, 0x8F49);
  EXPECT_EQ(Cell(23, 1).code, 'X');
  EXPECT_EQ(Cell(25, 1).code, 'Y');
  ExpectCursor(24, 3);
}

TEST_F(TextScreenTest, OverwritingHalfADoubleByteCharacterBlanksTheOther) {
  constexpr std::string_view kTwo = "\x8F\x49\x8F\x49", kOne = "\x8F\x49";
  const struct {
    const char* why;
    int at;  // where the double-byte text stands
    std::string_view under;
    int column;  // where the overwriting text goes
    std::string_view text;
    std::vector<int> blanked;
  } cases[] = {
      {"left half", 10, kTwo, 10, "x", {11}},
      {"right half", 10, kTwo, 11, "x", {10}},
      {"straddling two", 10, kTwo, 11, "\x97\xB9", {10, 13}},
      {"exactly over", 10, kTwo, 10, "\x97\xB9", {}},
      // At the edges of the row the other half has a neighbour on one side only.
      {"left half at column 1", 1, kOne, 1, "x", {2}},
      {"right half at column 2", 1, kOne, 2, "x", {1}},
      {"left half at column 79", 79, kOne, 79, "x", {80}},
      {"right half at column 80", 79, kOne, 80, "x", {79}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ClearScreen(m, ClearWhat::TextWindow);
    // The cells just before and after the row, which a blanking that runs
    // over its ends would hit.
    WriteAt(1, 80, "y");
    WriteAt(3, 1, "y");
    WriteAt(2, c.at, c.under);
    WriteAt(2, c.column, c.text);
    for (const int col : c.blanked) ExpectBlank(2, col);
    // Bytes equal cells here, as a double-byte character takes two of each: four bytes from column
    // 10 end at 13.
    const int last = c.at + static_cast<int>(c.under.size()) - 1;
    for (int col = c.at; col <= last; ++col) {
      const TextCell& cell = Cell(2, col);
      if (cell.half == 1) {
        // Stops the test before the next line would read column 81.
        ASSERT_LT(col, 80);
        EXPECT_EQ(Cell(2, col + 1).half, 2) << col;
        EXPECT_EQ(Cell(2, col + 1).code, cell.code) << col;
      }
      if (cell.half == 2) {
        ASSERT_GT(col, 1);
        EXPECT_EQ(Cell(2, col - 1).half, 1) << col;
      }
    }
    EXPECT_EQ(Cell(1, 80).code, 'y');
    EXPECT_EQ(Cell(3, 1).code, 'y');
  }
}

TEST_F(TextScreenTest, InvalidBytesWriteOneReplacementEach) {
  const struct {
    std::string_view bytes;
    // One entry per column, so a double-byte code is listed twice. A bad trail byte is not
    // swallowed with its lead: after "\x81" the space still gets its own cell.
    std::vector<std::uint16_t> cells;
  } cases[] = {
      {"\x81", {kR}},  // lone lead byte at the end
      {"a\x81", {'a', kR}},
      {"\x81 b", {kR, ' ', 'b'}},  // bad trail byte
      {"\x81\x7F", {kR, 0x7F}},
      {"\x81\x81\x40", {0x8181, 0x8181, '@'}},  // a lead byte is a trail byte too
      {"\x80", {kR}},
      {"\xFD\xFE\xFF", {kR, kR, kR}},
      {"\xA0", {kR}},
      {"\xB1\xDF", {0xB1, 0xDF}},  // half-width katakana
      {"\xE0\x40\xFC\xFC", {0xE040, 0xE040, 0xFCFC, 0xFCFC}},
  };
  for (const auto& c : cases) {
    // Without the cast to unsigned char, a byte above 0x7F could print as a negative number.
    SCOPED_TRACE(testing::Message() << c.bytes.size() << " bytes from " << int(static_cast<unsigned char>(c.bytes[0])));
    ClearScreen(m, ClearWhat::TextWindow);
    WriteAt(4, 1, c.bytes);
    for (std::size_t i = 0; i < c.cells.size(); ++i) EXPECT_EQ(Cell(4, static_cast<int>(i) + 1).code, c.cells[i]) << i;
    ExpectCursor(4, static_cast<int>(c.cells.size()) + 1);
  }
}

TEST_F(TextScreenTest, NeverReadsPastTheText) {
  // The byte after the text would make a character; the sanitizer build
  // also catches a read of it, since the text ends its allocation.
  const char bytes[] = {'\x8F', '\x49'};
  const auto lead = std::make_unique<char[]>(1);
  lead[0] = bytes[0];
  WriteAt(6, 1, std::string_view(bytes, 1));
  // A lead byte left over from one call is not kept for the next. 0x8F could also serve as a trail
  // byte, so joining the two calls would give one character instead of two replacements.
  WriteText(m, std::string_view(lead.get(), 1), false);
  EXPECT_EQ(Cell(6, 1).code, kR);
  EXPECT_EQ(Cell(6, 2).code, kR);
  ExpectCursor(6, 3);
  // Empty text with endLine set still ends the line, from row 6 to column 1 of row 7.
  WriteText(m, std::string_view(), true);
  ExpectCursor(7, 1);
}

}  // namespace
}  // namespace screen_test
