#include "screen/text.h"

#include <algorithm>

#include "screen/failure.h"
#include "screen/keyboard.h"

namespace {

void BlankRow(MachineState& s, int row) {
  std::fill(std::begin(s.text[row - 1]), std::end(s.text[row - 1]), TextCell{});
  Widen(s.changed.cells, 0, row - 1, kTextColumns - 1, row - 1);
}

void NewLine(MachineState& s) {
  s.cursorColumn = 1;
  if (s.cursorRow == kTextRows) return;
  if (s.cursorRow < kTextRows - 1) {
    ++s.cursorRow;
    return;
  }
  std::copy(&s.text[1][0], &s.text[kTextRows - 1][0], &s.text[0][0]);
  Widen(s.changed.cells, 0, 0, kTextColumns - 1, kTextRows - 2);
  BlankRow(s, kTextRows - 1);
}

// A double-byte character loses both halves when either is overwritten.
void Unpair(MachineState& s, int row, int column) {
  TextCell* line = s.text[row - 1];
  const TextCell& cell = line[column - 1];
  if (cell.half == 1 && column < kTextColumns) {
    line[column] = TextCell{};
    Widen(s.changed.cells, column, row - 1, column, row - 1);
  }
  if (cell.half == 2 && column > 1) {
    line[column - 2] = TextCell{};
    Widen(s.changed.cells, column - 2, row - 1, column - 2, row - 1);
  }
}

void Put(MachineState& s, std::uint16_t code, int width) {
  if (s.cursorColumn + width - 1 > kTextColumns) NewLine(s);
  const auto attribute = static_cast<std::uint8_t>(s.textColour);
  TextCell* line = s.text[s.cursorRow - 1];
  for (int i = 0; i < width; ++i) {
    Unpair(s, s.cursorRow, s.cursorColumn + i);
    line[s.cursorColumn - 1 + i] = TextCell{code, attribute, static_cast<std::uint8_t>(width == 2 ? i + 1 : 0)};
  }
  Widen(s.changed.cells, s.cursorColumn - 1, s.cursorRow - 1, s.cursorColumn + width - 2, s.cursorRow - 1);
  s.cursorColumn = static_cast<std::int16_t>(s.cursorColumn + width);
}

bool IsLeadByte(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsTrailByte(unsigned b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
bool IsSingleByte(unsigned b) { return b < 0x80 || (b >= 0xA1 && b <= 0xDF); }

}  // namespace

void ClearScreen(ClearWhat what) {
  CheckBreakKeys();
  MachineState& s = machine->state;
  const int rows = what == ClearWhat::Whole ? kTextRows : kTextRows - 1;
  for (int row = 1; row <= rows; ++row) BlankRow(s, row);
  if (what == ClearWhat::Whole) {
    std::fill(s.pages[s.activePage].begin(), s.pages[s.activePage].end(), 0);
    Widen(s.changed.pixels, kAllPixels);
  }
  s.cursorRow = 1;
  s.cursorColumn = 1;
  ++s.changes;
}

void SetTextCursor(std::int16_t row, std::int16_t column) {
  CheckBreakKeys();
  if (row < 1 || row > kTextRows || column < 1 || column > kTextColumns) throw Failure{kIllegalFunctionCall};
  machine->state.cursorRow = row;
  machine->state.cursorColumn = column;
}

void SetTextColour(std::int16_t value) {
  CheckBreakKeys();
  if (value < 0 || value > 31) throw Failure{kIllegalFunctionCall};
  machine->state.textColour = value;
  machine->state.foregroundColour = value;
}

void WriteText(std::string_view text, bool endLine) {
  CheckBreakKeys();
  PutText(text, endLine);
}

void PutText(std::string_view text, bool endLine) {
  MachineState& s = machine->state;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (IsLeadByte(b) && i + 1 < text.size() && IsTrailByte(static_cast<unsigned char>(text[i + 1]))) {
      Put(s, static_cast<std::uint16_t>(b << 8 | static_cast<unsigned char>(text[i + 1])), 2);
      ++i;
    } else {
      Put(s, IsSingleByte(b) ? b : kReplacementCode, 1);
    }
  }
  if (endLine) NewLine(s);
  ++s.changes;
}
