// The window's arithmetic: its speed ladder, where the picture goes, its
// default scale and its screenshots' names.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "host/window/window_view.h"
#include "services/pace/speed.h"

namespace {

TEST(WindowSpeed, PageUpAndDownWalkPowersOfTwoFromOneToMax) {
  struct Step {
    std::uint64_t from, faster, slower;
  };
  // From a speed between two rungs, a step goes to the nearest rung on that side: 1000 goes up to
  // 1024 or down to 512, and 1025 up to 2048 or down to 1024. The ends hold: 1 gets no slower and
  // max no faster. One step down from max lands on the fastest paced speed.
  const Step steps[] = {
      {1, 2, 1},
      {2, 4, 1},
      {3, 4, 2},
      {1000, 1024, 512},
      {1024, 2048, 512},
      {1025, 2048, 1024},
      {kFastestPacedSpeed / 2, kFastestPacedSpeed, kFastestPacedSpeed / 4},
      {kFastestPacedSpeed, kUnlimitedSpeed, kFastestPacedSpeed / 2},
      {kFastestPacedSpeed + 1, kUnlimitedSpeed, kFastestPacedSpeed},
      {UINT64_MAX, kUnlimitedSpeed, kFastestPacedSpeed},
      {kUnlimitedSpeed, kUnlimitedSpeed, kFastestPacedSpeed},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(FasterSpeed(s.from), s.faster) << s.from;
    EXPECT_EQ(SlowerSpeed(s.from), s.slower) << s.from;
  }
  // The rows above are relative to the constant and would hold for another power of two as well;
  // this fixes it at 2 to the 20th.
  EXPECT_EQ(kFastestPacedSpeed, 1048576u);
}

TEST(WindowSpeed, ParsesMaxOrAPositiveWholeNumber) {
  EXPECT_EQ(ParseSpeed("max"), std::optional<std::uint64_t>(kUnlimitedSpeed));
  EXPECT_EQ(ParseSpeed("1"), std::optional<std::uint64_t>(1));
  EXPECT_EQ(ParseSpeed("18446744073709551615"), std::optional<std::uint64_t>(UINT64_MAX));
  // One more than 64 bits can hold: it must become max, not wrap round to 0.
  EXPECT_EQ(ParseSpeed("18446744073709551616"), std::optional<std::uint64_t>(kUnlimitedSpeed));
  // The last entry overflows before its stray letter, so the parser has to check the rest of the
  // text even once the number is known to be too large.
  for (const char* bad : {"", "0", "-1", "+5", " 5", "5x", "1e3", "MAX", "18446744073709551616x"})
    EXPECT_EQ(ParseSpeed(bad), std::nullopt) << "'" << bad << "'";
  // Whatever SpeedText writes, ParseSpeed must read back as the same speed, max included.
  for (const std::uint64_t speed : {kUnlimitedSpeed, std::uint64_t{1}, kDefaultSpeed, kFastestPacedSpeed})
    EXPECT_EQ(ParseSpeed(SpeedText(speed)), std::optional<std::uint64_t>(speed));
}

TEST(WindowView, ThePictureTakesTheLargestWholeScaleCentredInBlack) {
  struct Fit {
    int width, height;
    bool fourByThree;
    PictureRect picture;
  };
  // One picture is 640 by 400, or 640 by 480 at 4:3, and the tighter side sets the scale. 3000x900
  // has room for 4 across but 2 down, so it shows 1280x800 at x (3000-1280)/2 = 860 and y 50.
  // 1279x800 is one column short of 2 and falls back to 1; its odd margin of 639 is halved
  // downwards to 319.
  const Fit fits[] = {
      {640, 400, false, {0, 0, 640, 400}},
      {1280, 800, false, {0, 0, 1280, 800}},
      {1279, 800, false, {319, 200, 640, 400}},
      {1920, 1080, false, {320, 140, 1280, 800}},
      {2560, 1600, false, {0, 0, 2560, 1600}},
      {3000, 900, false, {860, 50, 1280, 800}},
      // 4:3 stretches the 400 rows to the height of 480.
      {640, 480, true, {0, 0, 640, 480}},
      {1920, 1080, true, {320, 60, 1280, 960}},
      {1280, 800, true, {320, 160, 640, 480}},
      // Smaller than one picture: shrunk, keeping the shape.
      {320, 400, false, {0, 100, 320, 200}},
      {640, 200, false, {160, 0, 320, 200}},
      {320, 480, true, {0, 120, 320, 240}},
  };
  for (const Fit& f : fits) {
    const PictureRect r = FitPicture(f.width, f.height, f.fourByThree);
    SCOPED_TRACE(std::to_string(f.width) + "x" + std::to_string(f.height) + (f.fourByThree ? " 4:3" : ""));
    EXPECT_EQ(r.x, f.picture.x);
    EXPECT_EQ(r.y, f.picture.y);
    EXPECT_EQ(r.width, f.picture.width);
    EXPECT_EQ(r.height, f.picture.height);
  }
}

TEST(WindowView, TheDefaultScaleIsTwoWhereTheDisplayHasRoom) {
  EXPECT_EQ(DefaultScale(1920, 1080, false), 2);
  // Five pictures would fit here, as 2160/400 is 5 and 3840/640 is 6, so only the cap gives 2.
  EXPECT_EQ(DefaultScale(3840, 2160, false), 2) << "at most 2";
  EXPECT_EQ(DefaultScale(1280, 800, false), 2);
  // One row short of the 800 that scale 2 needs.
  EXPECT_EQ(DefaultScale(1280, 799, false), 1);
  EXPECT_EQ(DefaultScale(1366, 768, false), 1);
  EXPECT_EQ(DefaultScale(1280, 900, true), 1) << "4:3 is 960 high at 2";
  EXPECT_EQ(DefaultScale(1920, 1080, true), 2);
  EXPECT_EQ(DefaultScale(300, 200, false), 1) << "never less than 1";
}

TEST(WindowView, ScreenshotNamesSortByTime) {
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so these fields mean 2 January 2026.
  t.tm_year = 2026 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 2;
  t.tm_hour = 3;
  t.tm_min = 4;
  t.tm_sec = 5;
  // Names sort by time only because the fields run from year to second at a fixed width; the
  // single-digit values here show that each is padded with a zero.
  EXPECT_EQ(ScreenshotName(t), "quolbrin-20260102-030405.png");
}

}  // namespace
