/*
 * Writes Shift-JIS text into the machine's grid of text cells. PutText splits the bytes into
 * characters one or two cells wide, Put stores each at the cursor and wraps first if need be, and
 * NewLine moves down or scrolls. Cursor positions count from 1, while array indexes and changed
 * rectangles count from 0, hence the many - 1. ClearScreen and PutText raise display.changes once,
 * after their last write.
 */
#include "screen/text.h"

#include <algorithm>

#include "screen/failure.h"
#include "screen/keyboard.h"

namespace {

// Copied whole from a blank row: one block move, not a store per cell.
void BlankRow(MachineState& s, int row) {
  static const TextCell kBlankRow[kTextColumns] = {};
  std::copy(std::begin(kBlankRow), std::end(kBlankRow), s.display.text[row - 1]);
  Widen(s.display.changed.cells, 0, row - 1, kTextColumns - 1, row - 1);
}

void NewLine(MachineState& s) {
  s.display.cursorColumn = 1;
  if (s.display.cursorRow == kTextRows) return;
  if (s.display.cursorRow < kTextRows - 1) {
    ++s.display.cursorRow;
    return;
  }
  // The cursor is on row 24 and stays there: rows 2-24 move up to rows 1-23, then row 24 is
  // blanked. The ranges overlap, which std::copy allows because the destination starts before the
  // source.
  std::copy(&s.display.text[1][0], &s.display.text[kTextRows - 1][0], &s.display.text[0][0]);
  Widen(s.display.changed.cells, 0, 0, kTextColumns - 1, kTextRows - 2);
  BlankRow(s, kTextRows - 1);
}

// A double-byte character loses both halves when either is overwritten.
void Unpair(MachineState& s, int row, int column) {
  TextCell* line = s.display.text[row - 1];
  const TextCell& cell = line[column - 1];
  // Half 1 is the left cell and half 2 the right one. At column 10 the cell is line[9]: a left
  // half there clears line[10], a right half clears line[8].
  if (cell.half == 1 && column < kTextColumns) {
    line[column] = TextCell{};
    Widen(s.display.changed.cells, column, row - 1, column, row - 1);
  }
  if (cell.half == 2 && column > 1) {
    line[column - 2] = TextCell{};
    Widen(s.display.changed.cells, column - 2, row - 1, column - 2, row - 1);
  }
}

void Put(MachineState& s, std::uint16_t code, int width) {
  // A double-byte character at column 80 would end at 80 + 2 - 1 = 81 and wraps; a single cell
  // wraps only from column 81.
  if (s.display.cursorColumn + width - 1 > kTextColumns) NewLine(s);
  const auto attribute = static_cast<std::uint8_t>(s.display.textColour);
  TextCell* line = s.display.text[s.display.cursorRow - 1];
  for (int i = 0; i < width; ++i) {
    // Unpair reads the old cell, so it must run before the store. For the second cell it finds no
    // right half, since the first pass cleared that one, and so spares the left half just written.
    Unpair(s, s.display.cursorRow, s.display.cursorColumn + i);
    line[s.display.cursorColumn - 1 + i] = TextCell{code, attribute, static_cast<std::uint8_t>(width == 2 ? i + 1 : 0)};
  }
  Widen(s.display.changed.cells, s.display.cursorColumn - 1, s.display.cursorRow - 1,
        s.display.cursorColumn + width - 2, s.display.cursorRow - 1);
  s.display.cursorColumn = static_cast<std::int16_t>(s.display.cursorColumn + width);
}

bool IsLeadByte(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsTrailByte(unsigned b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
bool IsSingleByte(unsigned b) { return b < 0x80 || (b >= 0xA1 && b <= 0xDF); }

}  // namespace

void ClearScreen(Machine& m, ClearWhat what) {
  CheckBreakKeys(m);
  MachineState& s = m.state;
  const int rows = what == ClearWhat::Whole ? kTextRows : kTextRows - 1;
  for (int row = 1; row <= rows; ++row) BlankRow(s, row);
  // A byte, not the int 0: the fill is then one memset, not a loop of
  // stores, which the sanitizer builds check one by one.
  if (what == ClearWhat::Whole) {
    std::fill(s.display.pages[s.display.activePage].begin(), s.display.pages[s.display.activePage].end(),
              std::uint8_t{0});
    Widen(s.display.changed.pixels, kAllPixels);
  }
  s.display.cursorRow = 1;
  s.display.cursorColumn = 1;
  ++s.display.changes;
}

void SetTextCursor(Machine& m, std::int16_t row, std::int16_t column) {
  CheckBreakKeys(m);
  if (row < 1 || row > kTextRows || column < 1 || column > kTextColumns) throw Failure{kIllegalFunctionCall};
  m.state.display.cursorRow = row;
  m.state.display.cursorColumn = column;
}

void SetTextColour(Machine& m, std::int16_t value) {
  CheckBreakKeys(m);
  if (value < 0 || value > 31) throw Failure{kIllegalFunctionCall};
  m.state.display.textColour = value;
  m.state.display.foregroundColour = value;
}

void WriteText(Machine& m, std::string_view text, bool endLine) {
  CheckBreakKeys(m);
  PutText(m, text, endLine);
}

void PutText(Machine& m, std::string_view text, bool endLine) {
  MachineState& s = m.state;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    // A lead byte without a valid trail byte takes one replacement cell, and the next byte is read
    // afresh: 0x81 0x20 gives a replacement and a space.
    if (IsLeadByte(b) && i + 1 < text.size() && IsTrailByte(static_cast<unsigned char>(text[i + 1]))) {
      Put(s, static_cast<std::uint16_t>(b << 8 | static_cast<unsigned char>(text[i + 1])), 2);
      ++i;
    } else {
      Put(s, IsSingleByte(b) ? b : kReplacementCode, 1);
    }
  }
  if (endLine) NewLine(s);
  ++s.display.changes;
}
