// Recordings and screenshots of the board's crop, at a scale, as the
// program writes them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "services/record/gif_reader.h"
#include "support/png_reader.h"
#include "support/quolbrin.h"

namespace {

using support::RunQuolbrin;
using support::TempDir;

// Clock, keys and poll count are all fixed because the test compares pictures from two separate
// runs, which must end on the same screen.
const std::vector<std::string> kRun = {"--headless", "--clock", "12:34:56.78", "--keys", "0", "--polls", "3000"};

// Appends to a copy, so kRun stays unchanged for the next call.
std::vector<std::string> With(std::vector<std::string> more) {
  std::vector<std::string> arguments = kRun;
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// Red ends up in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so (1, 2, 3) becomes
// 0x010203, the form the GIF's canvas is compared in.
std::uint32_t Packed(const support::Rgb& c) {
  return static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | static_cast<std::uint32_t>(c.b);
}

// The screenshot's board crop is the whole screenshot's columns 120 to 491,
// and the last frame of a board recording at scale 3 is that crop, each
// pixel 3 x 3.
TEST(RecordingFormats, TheBoardCropAndTheScaleOfScreenshotsAndGifs) {
  TempDir dir;
  ASSERT_EQ(RunQuolbrin(With({"--screenshot", dir.file("whole.png")})).status, 0);
  // One run writes both files, so the GIF's last frame can be held against this screenshot. The
  // scale is given for the recording alone; the screenshot stays at 372 x 400.
  const auto board = RunQuolbrin(With({"--screenshot", dir.file("board.png"), "--screenshot-crop", "board", "--record",
                                       dir.file("r.gif"), "--record-crop", "board", "--record-scale", "3"}));
  ASSERT_EQ(board.status, 0) << board.err;
  const support::Image whole = support::ReadPng(dir.file("whole.png"));
  const support::Image crop = support::ReadPng(dir.file("board.png"));
  ASSERT_TRUE(whole.ok() && crop.ok()) << whole.error << crop.error;
  ASSERT_EQ(std::make_pair(crop.width, crop.height), std::make_pair(372, 400));
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 372; ++x) ASSERT_EQ(crop.at(x, y), whole.at(120 + x, y)) << x << "," << y;

  const std::string bytes = support::FileText(dir.file("r.gif"));
  const gif_test::Gif gif = gif_test::Decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  ASSERT_TRUE(gif.ok) << gif.error;
  // Three times the crop's 372 x 400. A mismatch stops the test before the loops index the canvas
  // by this width.
  ASSERT_EQ(std::make_pair(gif.width, gif.height), std::make_pair(1116, 1200));
  const std::vector<std::uint32_t> last = gif.lastCanvas();
  // Integer division maps each 3 x 3 block to one crop pixel: canvas pixel (4, 7), at index 7 *
  // 1116 + 4 = 7816, must equal crop pixel (1, 2) exactly.
  for (int y = 0; y < 1200; ++y)
    for (int x = 0; x < 1116; ++x)
      ASSERT_EQ(last[static_cast<std::size_t>(y * 1116 + x)], Packed(crop.at(x / 3, y / 3))) << x << "," << y;
}

}  // namespace
