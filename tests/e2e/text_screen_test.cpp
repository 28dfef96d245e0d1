// The text screen in the built program's screenshots: the expected texts,
// glyph for glyph in their colours, in front of the graphics that an
// in-process run of the same keys draws.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/texts.h"
#include "screen/font.h"
#include "screen/palette.h"
#include "support/png_reader.h"
#include "support/program_harness.h"
#include "support/quolbrin.h"

namespace {

using support::Rgb;

constexpr Rgb kTextRgb[8] = {{0, 0, 0},   {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                             {255, 0, 0}, {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};

struct Text {
  int row, column;
  std::string_view bytes;  // Shift-JIS
  std::uint8_t attribute;
};

struct Scenario {
  const char* name;
  const char* keys;  // "" for none
  std::uint64_t polls;
  std::vector<Text> texts;  // everything on the text screen; the rest is blank
};

const Scenario kScenarios[] = {
    {"Title",
     "",
     5,
     {{10, 16, kTitleLine, 7}, {13, 16, kCreditLine, 7}, {19, 16, kSubtitleLine, 7}, {16, 33, kHitAnyKey, 28}}},
    {"QuitPrompt", "0,@100,esc", 300, {{25, 55, kQuitPrompt, 28}}},
    // The board cleared the text window and left the cursor at its top.
    {"Break", "0,@100,stop", 1000000, {{1, 1, "*Break*", 7}}},
};

// The cells that the texts fill, as the machine keeps them.
struct ExpectedText {
  TextCell cells[kTextRows][kTextColumns];

  explicit ExpectedText(const std::vector<Text>& texts) {
    for (const Text& t : texts) {
      int column = t.column;
      for (std::size_t i = 0; i < t.bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(t.bytes[i]);
        TextCell* cell = &cells[t.row - 1][column - 1];
        if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {
          const auto code = static_cast<std::uint16_t>(b << 8 | static_cast<unsigned char>(t.bytes[++i]));
          cell[0] = TextCell{code, t.attribute, 1};
          cell[1] = TextCell{code, t.attribute, 2};
          column += 2;
        } else {
          cell[0] = TextCell{b, t.attribute, 0};
          ++column;
        }
      }
    }
  }
};

void PrintTo(const Scenario& s, std::ostream* out) { *out << s.name; }

class TextScreen : public ::testing::TestWithParam<Scenario> {};

TEST_P(TextScreen, ScreenshotShowsTheTextInFrontOfTheBoard) {
  const Scenario& s = GetParam();
  support::TempDir dir;
  const std::string path = dir.file("screen.png");
  std::vector<std::string> arguments{"--headless",   "--clock", "12:00:00", "--polls", std::to_string(s.polls),
                                     "--screenshot", path};
  if (*s.keys) arguments.insert(arguments.end(), {"--keys", s.keys});
  const support::Finished run = support::RunQuolbrin(arguments);
  ASSERT_TRUE(run.exited) << "signal " << run.signal << (run.timedOut ? ", timed out" : "") << "\n" << run.err;
  ASSERT_EQ(run.status, 0) << run.err;
  const support::Image image = support::ReadPng(path);
  ASSERT_TRUE(image.ok()) << image.error;
  ASSERT_EQ(image.width, kScreenWidth);
  ASSERT_EQ(image.height, kScreenHeight);

  // The graphics behind the text, from the same run in-process.
  const harness::Run same = harness::RunWith(harness::Keys(s.keys), s.polls, true, TimeOfDay{12, 0, 0, 0});
  auto behind = [&](int x, int y) {
    const std::uint8_t colour = same.state().display.pages[0][static_cast<std::size_t>(y * kScreenWidth + x)];
    const std::uint32_t c = EntryRgb(same.state(), colour);
    return Rgb{static_cast<int>(c >> 16 & 255), static_cast<int>(c >> 8 & 255), static_cast<int>(c & 255)};
  };

  const ExpectedText expected(s.texts);
  int wrongCells = 0;
  int textPixels[kTextRows] = {};  // glyph pixels of each row that show
  for (int row = 0; row < kTextRows; ++row)
    for (int column = 0; column < kTextColumns; ++column) {
      const TextCell& cell = expected.cells[row][column];
      const std::uint8_t* glyph = CellGlyph(cell.code, cell.half);
      const bool reverse = cell.attribute & 8;
      const Rgb text = kTextRgb[cell.attribute & 7];
      int wrong = 0, inText = 0;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
          const int px = column * 8 + x, py = row * 16 + y;
          const bool set = (glyph[y] >> (7 - x) & 1) != reverse;
          const Rgb shown = image.at(px, py);
          wrong += !(shown == (set ? text : behind(px, py)));
          inText += set && shown == text;
        }
      int glyphPixels = 0;
      for (int y = 0; y < 16; ++y) glyphPixels += __builtin_popcount(glyph[y]);
      textPixels[row] += reverse ? 8 * 16 - inText : inText;
      if (wrong > 0 || (glyphPixels > 0 && (inText == 0 || inText == 8 * 16))) {
        ADD_FAILURE() << "row " << row + 1 << " column " << column + 1 << ": " << wrong << " wrong pixels, " << inText
                      << " in the text colour";
        if (++wrongCells == 10) return;
      }
    }
  // The glyphs show at all: a table of blank glyphs would pass the
  // comparison with itself above.
  for (const Text& t : s.texts)
    EXPECT_GT(textPixels[t.row - 1], 8 * static_cast<int>(t.bytes.size())) << "row " << t.row;
  // Reverse video is mostly the text colour behind the letters; one column
  // of Shift-JIS text per byte.
  for (const Text& t : s.texts) {
    if (!(t.attribute & 8)) continue;
    const int columns = static_cast<int>(t.bytes.size());
    int filled = 0;
    for (int y = (t.row - 1) * 16; y < t.row * 16; ++y)
      for (int x = (t.column - 1) * 8; x < (t.column - 1 + columns) * 8; ++x)
        filled += image.at(x, y) == kTextRgb[t.attribute & 7];
    EXPECT_GT(filled, columns * 8 * 16 / 2) << "row " << t.row << " column " << t.column;
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, TextScreen, ::testing::ValuesIn(kScenarios),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
