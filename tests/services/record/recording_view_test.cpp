#include "services/view/recording_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "screen/compose.h"
#include "services/record/gif_reader.h"
#include "services/record/gif_recorder.h"

namespace {

using gif_test::Decode;
using gif_test::Gif;
using gif_test::MemorySink;

void Paint(MachineState& s, int x, int y, std::uint8_t colour) {
  s.display.pages[0][static_cast<std::size_t>(y * kScreenWidth + x)] = colour;
  ++s.display.changes;
}

// What a view of the screen must show, pixel by pixel from the composed
// screen: kept apart from the recorder's own crop and scale.
std::vector<std::uint32_t> Expected(const MachineState& s, const RecordingView& view) {
  std::vector<std::uint32_t> screen(static_cast<std::size_t>(kScreenWidth * kScreenHeight));
  ComposeScreen(s, screen.data());
  const int left = view.crop == ScreenCrop::Board ? 120 : 0;
  const int width = view.crop == ScreenCrop::Board ? 372 : kScreenWidth;
  std::vector<std::uint32_t> out;
  for (int y = 0; y < kScreenHeight * view.scale; ++y)
    for (int x = 0; x < width * view.scale; ++x)
      out.push_back(screen[static_cast<std::size_t>(y / view.scale * kScreenWidth + left + x / view.scale)]);
  return out;
}

// Every frame of a cropped, scaled recording plays to the crop of the
// screen at that moment, each pixel a square of the scale; what changes
// only outside the crop makes no frame.
TEST(RecordingView, FramesShowTheCropAtItsScale) {
  struct Case {
    ScreenCrop crop;
    int scale, width, height;
  };
  const Case cases[] = {
      {ScreenCrop::Whole, 1, 640, 400},
      {ScreenCrop::Board, 1, 372, 400},
      {ScreenCrop::Board, 3, 1116, 1200},
      {ScreenCrop::Whole, 2, 1280, 800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.crop == ScreenCrop::Board ? "board" : "screen") << " x" << c.scale);
    const RecordingView view{c.crop, c.scale};
    EXPECT_EQ(ViewWidth(view), c.width);
    EXPECT_EQ(ViewHeight(view), c.height);
    MemorySink out;
    GifRecording rec;
    ChoiceSettings settings;
    settings.view = view;
    StartGifRecording(rec, out.sink(), settings);
    MachineState s(true);
    Paint(s, 300, 200, 4);
    std::vector<std::vector<std::uint32_t>> shown;
    ASSERT_TRUE(RecordGifFrame(rec, s, BlinkPhase::Shown, 0));
    shown.push_back(Expected(s, view));
    // The crop's edges, both columns of them, and one pixel past each.
    for (const int x : {120, 491, 119, 492, 639}) {
      Paint(s, x, 399, 7);
      ASSERT_TRUE(RecordGifFrame(rec, s, BlinkPhase::Shown, 40 * (shown.size() + 0u)));
      shown.push_back(Expected(s, view));
    }
    ASSERT_TRUE(FinishGifRecording(rec, 40 * shown.size())) << rec.error;
    const Gif gif = Decode(out.bytes);
    ASSERT_TRUE(gif.ok) << gif.error;
    ASSERT_EQ(gif.width, c.width);
    ASSERT_EQ(gif.height, c.height);
    // The board crop leaves out the three changes outside its columns.
    std::vector<std::vector<std::uint32_t>> distinct;
    for (const auto& picture : shown)
      if (distinct.empty() || picture != distinct.back()) distinct.push_back(picture);
    ASSERT_EQ(gif.frames.size(), distinct.size());
    for (std::size_t i = 0; i < distinct.size(); ++i) EXPECT_EQ(gif.canvasAfter(i), distinct[i]) << "frame " << i;
  }
}

TEST(RecordingView, CropsAreNamedBoardOrScreen) {
  ScreenCrop crop = ScreenCrop::Whole;
  EXPECT_TRUE(ParseScreenCrop("board", crop));
  EXPECT_EQ(crop, ScreenCrop::Board);
  EXPECT_TRUE(ParseScreenCrop("screen", crop));
  EXPECT_EQ(crop, ScreenCrop::Whole);
  for (const char* bad : {"moon", "Board", "", "board "}) EXPECT_FALSE(ParseScreenCrop(bad, crop)) << bad;
}

}  // namespace
