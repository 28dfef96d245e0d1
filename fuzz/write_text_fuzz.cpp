// The text screen under arbitrary bytes at arbitrary cursor positions and in
// arbitrary colours: the cursor never leaves rows 1-25 and columns 1-81, every
// double-byte character keeps both its halves, and text that fits in its row
// lands there exactly as decoded. Each write is checked in the rows it can
// have reached, the whole screen once at the end: a run costs what its bytes
// write, not a screen per byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.h"
#include "screen/failure.h"
#include "screen/keyboard.h"
#include "screen/text.h"
#include "services/scripted/headless_machine.h"

namespace {

// The checks' own Shift-JIS, not instrumented: paths through them are not the
// text screen's.
#define QUOLBRIN_ORACLE __attribute__((no_sanitize("coverage"), always_inline)) inline
QUOLBRIN_ORACLE bool IsLead(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
QUOLBRIN_ORACLE bool IsTrail(unsigned b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
QUOLBRIN_ORACLE bool IsSingle(unsigned b) { return b < 0x80 || (b >= 0xA1 && b <= 0xDF); }

struct Glyph {
  std::uint16_t code;
  int width;
};

// A write's text is at most 255 bytes: its glyphs fit without allocating.
struct Glyphs {
  Glyph at[256];
  std::size_t count = 0;
  void push_back(Glyph g) { at[count++] = g; }
  const Glyph* begin() const { return at; }
  const Glyph* end() const { return at + count; }
};

// Shift-JIS as the text screen shows it, one byte that fits nothing standing
// for itself as the replacement mark.
__attribute__((no_sanitize("coverage"))) void Decode(std::string_view text, Glyphs& glyphs) {
  glyphs.count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (IsLead(b) && i + 1 < text.size() && IsTrail(static_cast<unsigned char>(text[i + 1]))) {
      glyphs.push_back({static_cast<std::uint16_t>(b << 8 | static_cast<unsigned char>(text[i + 1])), 2});
      ++i;
    } else {
      glyphs.push_back({IsSingle(b) ? std::uint16_t{b} : kReplacementCode, 1});
    }
  }
}

// Rows `first` to `last` (from 1) hold only what the text screen can show,
// and the cursor stands on the screen. Not instrumented: its comparisons are
// the checks, not paths to explore, and it reads nothing but the screen.
__attribute__((no_sanitize("coverage", "address"))) void CheckRows(const MachineState& s, int first, int last) {
  FUZZ_CHECK(s.display.cursorRow >= 1 && s.display.cursorRow <= kTextRows, "cursor row %d", s.display.cursorRow);
  FUZZ_CHECK(s.display.cursorColumn >= 1 && s.display.cursorColumn <= kTextColumns + 1, "cursor column %d",
             s.display.cursorColumn);
  for (int row = first - 1; row < last; ++row) {
    for (int col = 0; col < kTextColumns; ++col) {
      const TextCell& c = s.display.text[row][col];
      FUZZ_CHECK(c.attribute <= 31, "row %d column %d: attribute %d", row + 1, col + 1, c.attribute);
      if (c.half == 0) {
        FUZZ_CHECK(c.code == kReplacementCode || (c.code <= 0xFF && IsSingle(c.code)), "row %d column %d: code %#x",
                   row + 1, col + 1, c.code);
      } else if (c.half == 1) {
        FUZZ_CHECK(IsLead(c.code >> 8u) && IsTrail(c.code & 0xFFu), "row %d column %d: code %#x", row + 1, col + 1,
                   c.code);
        FUZZ_CHECK(col + 1 < kTextColumns, "row %d: a first half in the last column", row + 1);
        const TextCell& right = s.display.text[row][col + 1];
        FUZZ_CHECK(right.half == 2 && right.code == c.code && right.attribute == c.attribute,
                   "row %d column %d: first half %#x, then half %d %#x", row + 1, col + 1, c.code, right.half,
                   right.code);
      } else {
        FUZZ_CHECK(c.half == 2, "row %d column %d: half %d", row + 1, col + 1, c.half);
        FUZZ_CHECK(col > 0 && s.display.text[row][col - 1].half == 1 && s.display.text[row][col - 1].code == c.code,
                   "row %d column %d: a second half %#x without its first", row + 1, col + 1, c.code);
      }
    }
  }
}

struct Reader {
  const std::uint8_t* data;
  std::size_t size, at = 0;
  bool more() const { return at < size; }
  std::uint8_t next() { return at < size ? data[at++] : 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One machine for all inputs, its text screen as at power-on for each.
  static HeadlessMachine m{MachineSettings{true, TimeOfDay{12, 0, 0, 0}, {}, std::uint64_t{0}}};
  static Program program{m};
  MachineState& s = m.state;
  static const TextCell kBlank[kTextRows][kTextColumns] = {};
  std::copy(&kBlank[0][0], &kBlank[0][0] + kTextRows * kTextColumns, &s.display.text[0][0]);
  s.display.cursorRow = s.display.cursorColumn = 1;
  s.display.textColour = s.display.foregroundColour = 7;
  Reader in{data, size};
  while (in.more()) {
    const std::uint8_t op = in.next();
    switch (op % 4) {
      case 0: {
        // Rows and columns a little past both ends, to see them refused; most
        // on the screen, since a refusal costs an exception.
        const auto row = static_cast<std::int16_t>(in.next() % 32 - 3);
        const auto column = static_cast<std::int16_t>(in.next() % 96 - 7);
        const bool valid = row >= 1 && row <= kTextRows && column >= 1 && column <= kTextColumns;
        const std::int16_t oldRow = s.display.cursorRow, oldColumn = s.display.cursorColumn;
        bool refused = false;
        try {
          SetTextCursor(program.machine, row, column);
        } catch (const Failure& f) {
          refused = true;
          FUZZ_CHECK(f.code == kIllegalFunctionCall);
        }
        FUZZ_CHECK(refused != valid, "row %d column %d %s", row, column, refused ? "refused" : "accepted");
        FUZZ_CHECK(refused ? (s.display.cursorRow == oldRow && s.display.cursorColumn == oldColumn)
                           : (s.display.cursorRow == row && s.display.cursorColumn == column));
        break;
      }
      case 1: {
        const auto colour = static_cast<std::int16_t>(in.next() % 40 - 4);
        bool refused = false;
        try {
          SetTextColour(program.machine, colour);
        } catch (const Failure& f) {
          refused = true;
          FUZZ_CHECK(f.code == kIllegalFunctionCall);
        }
        FUZZ_CHECK(refused == (colour < 0 || colour > 31), "colour %d %s", colour, refused ? "refused" : "accepted");
        break;
      }
      case 2: {
        const bool endLine = op & 4;
        const std::size_t length = std::min<std::size_t>(in.next(), size - in.at);
        const std::string_view text(reinterpret_cast<const char*>(data + in.at), length);
        in.at += length;
        static Glyphs glyphs;
        Decode(text, glyphs);
        int width = 0;
        for (const Glyph& g : glyphs) width += g.width;
        const int row = s.display.cursorRow, column = s.display.cursorColumn;
        WriteText(program.machine, text, endLine);
        // All the text went into the rows the cursor passed through, which
        // end at its row: one for each wrap (the first may come after one
        // character, the others after 79 or more) and one for the line end.
        // A scroll moves rows whole, which keeps them as they were checked.
        const int rowsPassed = 3 + width / (kTextColumns - 1);
        CheckRows(s, std::max(1, s.display.cursorRow - rowsPassed), s.display.cursorRow);
        // Text that fits before the end of its row needs no wrapping; ending
        // the line in row 24 scrolls it up into row 23.
        if (column + width <= kTextColumns + 1) {
          const int landed = endLine && row == kTextRows - 1 ? row - 1 : row;
          int col = column;
          for (const Glyph& g : glyphs) {
            for (int h = 0; h < g.width; ++h) {
              const TextCell& c = s.display.text[landed - 1][col - 1 + h];
              const int half = g.width == 2 ? h + 1 : 0;
              FUZZ_CHECK(c.code == g.code && c.half == half && c.attribute == s.display.textColour,
                         "row %d column %d: %#x half %d attribute %d, expected %#x half %d attribute %d", landed,
                         col + h, c.code, c.half, c.attribute, g.code, half, s.display.textColour);
            }
            col += g.width;
          }
          const int rowAfter = endLine && row < kTextRows - 1 ? row + 1 : row;
          FUZZ_CHECK(s.display.cursorRow == rowAfter && s.display.cursorColumn == (endLine ? 1 : col),
                     "cursor at %d, %d", s.display.cursorRow, s.display.cursorColumn);
        }
        if (endLine) FUZZ_CHECK(s.display.cursorColumn == 1);
        break;
      }
      case 3:
        // The text window only: clearing the whole screen clears the
        // graphics too, slow under the sanitizers and beside the point.
        ClearScreen(program.machine, ClearWhat::TextWindow);
        FUZZ_CHECK(s.display.cursorRow == 1 && s.display.cursorColumn == 1);
        break;
    }
  }
  // Whatever a check of the rows written missed, if anything.
  CheckRows(s, 1, kTextRows);
  return 0;
}
