#include "services/record/gif_recorder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <cstdint>
#include <vector>

#include "screen/compose.h"
#include "screen/palette.h"
#include "services/record/gif_reader.h"

namespace {

using gif_test::Decode;
using gif_test::Gif;
using gif_test::MemorySink;

std::vector<std::uint32_t> Composed(const MachineState& s, BlinkPhase blink = BlinkPhase::Shown) {
  std::vector<std::uint32_t> rgb(static_cast<std::size_t>(kScreenWidth * kScreenHeight));
  ComposeScreen(s, rgb.data(), blink);
  return rgb;
}

void Paint(MachineState& s, int x, int y, std::uint8_t colour) {
  s.display.pages[0][static_cast<std::size_t>(y * kScreenWidth + x)] = colour;
  ++s.display.changes;
}

struct Recording {
  MemorySink out;
  GifRecording rec;
  Recording() { StartGifRecording(rec, out.sink()); }
  Gif finish(std::uint64_t endMs) {
    EXPECT_TRUE(FinishGifRecording(rec, endMs)) << rec.error;
    Gif gif = Decode(out.bytes);
    EXPECT_TRUE(gif.ok) << gif.error;
    return gif;
  }
};

// Frames hold the changed rectangle only, unchanged pixels in it are
// transparent, a screen that shows nothing new lengthens the frame before,
// and the last frame leaves the screen as it is.
TEST(GifRecorder, WritesOnlyWhatChangedAndHoldsFramesThatShowNothingNew) {
  MachineState s(true);
  Recording r;
  ASSERT_TRUE(RecordGifFrame(r.rec, s, BlinkPhase::Shown, 1000));
  Paint(s, 100, 50, 3);
  Paint(s, 200, 80, 5);
  ASSERT_TRUE(RecordGifFrame(r.rec, s, BlinkPhase::Shown, 1040));
  Paint(s, 200, 80, 5);  // drawn again, the same
  ASSERT_TRUE(RecordGifFrame(r.rec, s, BlinkPhase::Shown, 1080));
  ASSERT_TRUE(RecordGifFrame(r.rec, s, BlinkPhase::Shown, 1120));
  Paint(s, 639, 399, 7);
  ASSERT_TRUE(RecordGifFrame(r.rec, s, BlinkPhase::Shown, 1160));
  const Gif gif = r.finish(1200);

  ASSERT_EQ(gif.width, kScreenWidth);
  ASSERT_EQ(gif.height, kScreenHeight);
  EXPECT_TRUE(gif.loops);
  ASSERT_EQ(gif.frames.size(), 3u);
  const auto& f = gif.frames;
  EXPECT_EQ(f[0].delay, 4);
  EXPECT_EQ(f[1].delay, 12);
  EXPECT_EQ(f[2].delay, 4);
  EXPECT_EQ(f[0].transparent, -1);  // nothing lies under the first frame
  EXPECT_EQ(std::make_tuple(f[0].left, f[0].top, f[0].width, f[0].height),
            std::make_tuple(0, 0, kScreenWidth, kScreenHeight));
  EXPECT_EQ(std::make_tuple(f[1].left, f[1].top, f[1].width, f[1].height), std::make_tuple(100, 50, 101, 31));
  EXPECT_EQ(std::make_tuple(f[2].left, f[2].top, f[2].width, f[2].height), std::make_tuple(639, 399, 1, 1));
  long transparent = 0;
  for (const std::uint8_t c : f[1].indices) transparent += c == f[1].transparent;
  EXPECT_EQ(f[1].transparent, kGifTransparentIndex);
  EXPECT_EQ(transparent, 101 * 31 - 2);
  for (const auto& frame : f) {
    EXPECT_EQ(frame.disposal, DISPOSE_DO_NOT);
    EXPECT_TRUE(frame.colours.empty()) << "no palette change, no local table";
  }
  // The global table: the palette, then the text colours.
  ASSERT_EQ(gif.global.size(), std::size_t{kGifTableSize});
  for (int i = 0; i < 16; ++i) EXPECT_EQ(gif.global[i], EntryRgb(s, i)) << i;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(gif.global[16 + i], TextColourRgb(i)) << i;
  EXPECT_EQ(gif.canvasAfter(1), [&] {
    MachineState at(true);
    at.display.pages[0] = s.display.pages[0];
    at.display.pages[0][399 * kScreenWidth + 639] = 0;
    return Composed(at);
  }());
  EXPECT_EQ(gif.lastCanvas(), Composed(s));
}

// A palette change (a new entry, the eight-colour mode) brings a local table
// for as long as the palette differs from the first frame's.
TEST(GifRecorder, LocalTablesOnlyWhileThePaletteDiffers) {
  MachineState s(true);
  Paint(s, 10, 10, 3);
  Paint(s, 30, 30, 9);
  Recording r;
  ASSERT_TRUE(RecordGifFrame(r.rec, s, BlinkPhase::Shown, 0));
  const std::uint16_t before = s.display.palette[3];
  s.display.palette[3] = 0xF00;
  ++s.display.changes;
  ASSERT_TRUE(RecordGifFrame(r.rec, s, BlinkPhase::Shown, 40));
  const auto red = Composed(s);
  Paint(s, 20, 20, 3);
  ASSERT_TRUE(RecordGifFrame(r.rec, s, BlinkPhase::Shown, 80));
  s.display.palette[3] = before;
  ++s.display.changes;
  ASSERT_TRUE(RecordGifFrame(r.rec, s, BlinkPhase::Shown, 120));
  s.display.colourMode = 0;  // eight colours: entry 9 is no longer dark blue
  LoadDefaultPalette(s);
  ASSERT_TRUE(RecordGifFrame(r.rec, s, BlinkPhase::Shown, 160));
  const Gif gif = r.finish(200);

  ASSERT_EQ(gif.frames.size(), 5u);
  const auto& f = gif.frames;
  EXPECT_TRUE(f[0].colours.empty());
  ASSERT_EQ(f[1].colours.size(), std::size_t{kGifTableSize});
  EXPECT_EQ(f[1].colours[3], 0xFF0000u);
  EXPECT_EQ(f[1].width * f[1].height, 1) << "only the one pixel in colour 3 changed";
  EXPECT_FALSE(f[2].colours.empty());
  EXPECT_TRUE(f[3].colours.empty()) << "back to the first palette";
  EXPECT_FALSE(f[4].colours.empty());
  EXPECT_EQ(f[4].width * f[4].height, 1) << "only the pixel in colour 9 looks different";
  EXPECT_EQ(gif.canvasAfter(1), red);
  EXPECT_EQ(gif.lastCanvas(), Composed(s));
}

// Blinking text changes the picture though nothing in the state changes;
// without blinking text the phases look the same and write nothing.
TEST(GifRecorder, BlinkPhasesAreFramesOnlyWhenSomethingBlinks) {
  for (const bool blinking : {false, true}) {
    SCOPED_TRACE(blinking ? "blinking text" : "steady text");
    MachineState s(true);
    s.display.text[24][54] = TextCell{'A', static_cast<std::uint8_t>(blinking ? 16 + 7 : 7), 0};
    ++s.display.changes;
    Recording r;
    for (int i = 0; i < 4; ++i)
      ASSERT_TRUE(RecordGifFrame(r.rec, s, i % 2 ? BlinkPhase::Hidden : BlinkPhase::Shown, 250u * i));
    const Gif gif = r.finish(1000);
    EXPECT_EQ(gif.frames.size(), blinking ? 4u : 1u);
    EXPECT_EQ(gif.totalDelay(), 100);
    EXPECT_EQ(gif.lastCanvas(), Composed(s, blinking ? BlinkPhase::Hidden : BlinkPhase::Shown));
  }
}

// Window frames at their real times: whatever the rate, no delay is below
// 2 cs and the delays add up to the run's time, rounding carried on.
TEST(GifRecorder, RealTimeDelaysCarryTheirRoundingAndNeverDrift) {
  struct Case {
    const char* name;
    double intervalMs;
    int frames;
  };
  for (const Case c : {Case{"60 Hz", 1000.0 / 60, 600}, Case{"144 Hz", 1000.0 / 144, 1000}, Case{"33 ms", 33.0, 300},
                       Case{"27.3 ms", 27.3, 400}, Case{"uneven", 0, 500}}) {
    SCOPED_TRACE(c.name);
    MachineState s(true);
    Recording r;
    std::uint64_t t = 5000, first = 0, lastWrittenPixel = 0;
    std::uint32_t uneven = 12345;
    for (int i = 0; i < c.frames; ++i) {
      if (c.intervalMs > 0) {
        t = 5000 + static_cast<std::uint64_t>(i * c.intervalMs + 0.5);
      } else {
        uneven = uneven * 1103515245u + 12345u;
        t += 3 + (uneven >> 16) % 60;  // 3 to 62 ms
      }
      Paint(s, i % kScreenWidth, i / kScreenWidth, static_cast<std::uint8_t>(1 + i % 6));
      lastWrittenPixel = static_cast<std::uint64_t>(i);
      if (i == 0) first = t;
      ASSERT_TRUE(RecordGifFrame(r.rec, s, BlinkPhase::Shown, t));
    }
    const std::uint64_t end = t + 20;
    const Gif gif = r.finish(end);
    EXPECT_EQ(gif.totalDelay(), static_cast<long>((end - first + 5) / 10));
    const double seconds = static_cast<double>(end - first) / 1000;
    EXPECT_LE(static_cast<double>(gif.frames.size()), 50 * seconds + 1) << "at most 50 frames a second";
    for (const auto& f : gif.frames) EXPECT_GE(f.delay, 2);
    EXPECT_EQ(gif.lastCanvas(), Composed(s)) << "up to pixel " << lastWrittenPixel;
  }
}

// A frame replaced while too young to be shown may leave the screen as the
// file already shows it: the time still has to pass, in an empty frame.
TEST(GifRecorder, AShortLivedChangeThatIsUndoneStillKeepsTheTime) {
  MachineState s(true);
  Recording r;
  ASSERT_TRUE(RecordGifFrame(r.rec, s, BlinkPhase::Shown, 0));
  Paint(s, 5, 5, 2);
  ASSERT_TRUE(RecordGifFrame(r.rec, s, BlinkPhase::Shown, 40));
  Paint(s, 5, 5, 0);
  ASSERT_TRUE(RecordGifFrame(r.rec, s, BlinkPhase::Shown, 45));
  const Gif gif = r.finish(80);
  EXPECT_EQ(gif.totalDelay(), 8);
  ASSERT_EQ(gif.frames.size(), 2u);
  EXPECT_EQ(gif.frames[1].width * gif.frames[1].height, 1);
  EXPECT_EQ(gif.frames[1].indices[0], gif.frames[1].transparent);
  EXPECT_EQ(gif.lastCanvas(), Composed(s));
}

// A screen held longer than a GIF delay can say (655.35 s) goes on in empty
// frames, none shorter than 2 cs.
TEST(GifRecorder, HoldsBeyondTheLongestDelayInEmptyFrames) {
  for (const std::uint64_t holdCs : {std::uint64_t{65535}, std::uint64_t{65536}, std::uint64_t{200000}}) {
    SCOPED_TRACE(holdCs);
    MachineState s(true);
    Recording r;
    ASSERT_TRUE(RecordGifFrame(r.rec, s, BlinkPhase::Shown, 0));
    Paint(s, 1, 1, 4);
    ASSERT_TRUE(RecordGifFrame(r.rec, s, BlinkPhase::Shown, holdCs * 10));
    const Gif gif = r.finish(holdCs * 10 + 40);
    EXPECT_EQ(gif.totalDelay(), static_cast<long>(holdCs + 4));
    for (const auto& f : gif.frames) EXPECT_GE(f.delay, 2);
    EXPECT_EQ(gif.lastCanvas(), Composed(s));
  }
}

// Headless frames every N polls: N/10 cs each, carried when N is not a
// multiple of 10; below N = 20 frames merge into 2 cs, so that the
// recording still plays in real time.
TEST(GifRecorder, HeadlessDelaysFollowTheFrameInterval) {
  struct Case {
    std::uint64_t every;
    std::vector<int> delays;  // of the first frames
    long total;               // of 20 frames offered, the last held one interval
    std::size_t frames;       // written
  };
  for (const Case& c :
       {Case{40, {4, 4, 4, 4}, 80, 20}, Case{45, {5, 4, 5, 4}, 90, 20}, Case{1000, {100, 100}, 2000, 20},
        Case{10, {2, 2, 2, 2}, 20, 10}, Case{1, {2, 2}, 4, 2}, Case{25, {3, 2, 3, 2}, 50, 20}}) {
    SCOPED_TRACE(c.every);
    MachineState s(true);
    Recording r;
    for (std::uint64_t k = 0; k < 20; ++k) {
      Paint(s, static_cast<int>(k), 0, 1);
      ASSERT_TRUE(RecordGifFrame(r.rec, s, BlinkPhase::Shown, HeadlessFrameMilliseconds(k * c.every)));
    }
    const Gif gif = r.finish(HeadlessFrameMilliseconds(20 * c.every));
    ASSERT_EQ(gif.frames.size(), c.frames);
    for (std::size_t i = 0; i < c.delays.size(); ++i) EXPECT_EQ(gif.frames[i].delay, c.delays[i]) << "frame " << i;
    EXPECT_EQ(gif.totalDelay(), c.total);
  }
}

// As the program records: an opening frame shown under 20 cs (the title,
// cleared at once) gives way to the next, which takes its time, and the
// last frame is held two seconds more, so a loop neither flashes nor rushes.
TEST(GifRecorder, ProgramRecordingsOpenWithoutAFlashAndHoldTheEnd) {
  struct Case {
    std::uint64_t firstChangeMs;
    std::vector<int> delays;
  };
  for (const Case& c : {Case{40, {12, 204}}, Case{190, {27, 204}}, Case{200, {20, 8, 204}}}) {
    SCOPED_TRACE(c.firstChangeMs);
    MachineState s(true);
    MemorySink out;
    GifRecording rec;
    StartGifRecording(rec, out.sink(), ProgramRecording());
    ASSERT_TRUE(RecordGifFrame(rec, s, BlinkPhase::Shown, 1000));
    Paint(s, 3, 3, 2);
    ASSERT_TRUE(RecordGifFrame(rec, s, BlinkPhase::Shown, 1000 + c.firstChangeMs));
    Paint(s, 4, 4, 2);
    ASSERT_TRUE(RecordGifFrame(rec, s, BlinkPhase::Shown, 1000 + c.firstChangeMs + 80));
    ASSERT_TRUE(FinishGifRecording(rec, 1000 + c.firstChangeMs + 120)) << rec.error;
    const Gif gif = Decode(out.bytes);
    ASSERT_TRUE(gif.ok) << gif.error;
    std::vector<int> delays;
    for (const auto& f : gif.frames) delays.push_back(f.delay);
    EXPECT_EQ(delays, c.delays);
    EXPECT_EQ(gif.lastCanvas(), Composed(s));
  }
}

// A last frame taken as the run ends is shown for the hold alone: the
// recording plays the run's time and the hold, not 2 cs more.
TEST(GifRecorder, ALastFrameTakenAtTheEndPlaysOnlyTheHold) {
  MachineState s(true);
  MemorySink out;
  GifRecording rec;
  StartGifRecording(rec, out.sink(), ProgramRecording());
  ASSERT_TRUE(RecordGifFrame(rec, s, BlinkPhase::Shown, 0));
  Paint(s, 3, 3, 2);
  ASSERT_TRUE(RecordGifFrame(rec, s, BlinkPhase::Shown, 400));
  ASSERT_TRUE(FinishGifRecording(rec, 400)) << rec.error;
  const Gif gif = Decode(out.bytes);
  ASSERT_TRUE(gif.ok) << gif.error;
  ASSERT_EQ(gif.frames.size(), 2u);
  EXPECT_EQ(gif.frames[0].delay, 40);
  EXPECT_EQ(gif.frames[1].delay, static_cast<int>(kGifLastHoldCs));
}

// A time-lapse divides the playback time by its speed, frames under 2 cs
// merged with the next and the rounding carried; a quiet limit cuts every
// hold but the last to it, and the time cut is not owed later.
TEST(GifRecorder, SpeedAndQuietShapeThePlaybackTime) {
  struct Case {
    const char* name;
    double speed;
    std::uint64_t quietCs;
    std::vector<std::uint64_t> changesMs;  // a new screen at each
    std::uint64_t endMs;
    std::vector<int> delays;
  };
  const Case cases[] = {
      {"speed 20: 40 ms frames merge", 20, 0, {0, 40, 80, 120, 160, 200, 240, 280, 320, 360}, 400, {2, 2}},
      {"speed 3: rounding carried", 3, 0, {0, 40, 80, 120, 160, 200}, 240, {3, 2, 2, 2}},
      {"speed 0.5: slower", 0.5, 0, {0, 40, 80}, 120, {8, 8, 8}},
      {"quiet 1 s", 1, 100, {0, 5000, 5040, 9000}, 9040, {100, 4, 100, 4}},
      {"quiet after speed", 10, 100, {0, 30000, 30400}, 30800, {100, 4, 4}},
      // Slower than the slowest the options allow is the slowest: 40 ms
      // play 40 s, not a clock beyond what a GIF can count.
      {"speed near 0: the slowest", 1e-30, 0, {0, 40}, 80, {4000, 4000}},
      {"speed beyond the fastest: the fastest", 1e30, 0, {0, 400000000}, 800000000, {400, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MachineState s(true);
    MemorySink out;
    GifRecording rec;
    ChoiceSettings settings;
    settings.speed = c.speed;
    settings.quietCs = c.quietCs;
    StartGifRecording(rec, out.sink(), settings);
    for (std::size_t i = 0; i < c.changesMs.size(); ++i) {
      Paint(s, static_cast<int>(i), 7, 3);
      ASSERT_TRUE(RecordGifFrame(rec, s, BlinkPhase::Shown, c.changesMs[i]));
    }
    ASSERT_TRUE(FinishGifRecording(rec, c.endMs)) << rec.error;
    const Gif gif = Decode(out.bytes);
    ASSERT_TRUE(gif.ok) << gif.error;
    std::vector<int> delays;
    for (const auto& f : gif.frames) delays.push_back(f.delay);
    EXPECT_EQ(delays, c.delays);
    EXPECT_EQ(gif.lastCanvas(), Composed(s));
  }
}

// A write that fails stops the recording: it is reported, nothing more goes
// to the sink, and finishing says so too.
TEST(GifRecorder, AWriteFailureMidStreamIsReportedAndEndsTheWriting) {
  MachineState s(true);
  MemorySink out;
  out.limit = 3000;
  GifRecording rec;
  StartGifRecording(rec, out.sink());
  bool ok = true;
  int frames = 0;
  for (; frames < 200 && ok; ++frames) {
    for (int i = 0; i < 50; ++i)
      Paint(s, (frames * 37 + i * 101) % kScreenWidth, (frames * 13 + i * 7) % kScreenHeight, 5);
    ok = RecordGifFrame(rec, s, BlinkPhase::Shown, 40u * static_cast<unsigned>(frames));
  }
  ASSERT_FALSE(ok) << "the sink takes 3000 bytes only";
  EXPECT_GT(frames, 2) << "it failed mid-stream, not at the start";
  EXPECT_TRUE(rec.failed);
  EXPECT_FALSE(rec.error.empty());
  EXPECT_EQ(out.writesRefused, 1);
  Paint(s, 0, 0, 6);
  EXPECT_FALSE(RecordGifFrame(rec, s, BlinkPhase::Shown, 100000));
  EXPECT_FALSE(FinishGifRecording(rec, 100040));
  EXPECT_EQ(out.writesRefused, 1) << "nothing is tried after the failure";
  EXPECT_LE(out.bytes.size(), out.limit);
}

TEST(GifRecorder, AFullDiskIsReportedWithItsReason) {
  const int fd = ::open("/dev/full", O_WRONLY);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  MachineState s(true);
  GifRecording rec;
  StartGifRecording(rec, FdSink(fd));
  EXPECT_FALSE(RecordGifFrame(rec, s, BlinkPhase::Shown, 0));
  EXPECT_NE(rec.error.find("No space left on device"), std::string::npos) << rec.error;
  EXPECT_FALSE(FinishGifRecording(rec, 40));
  ::close(fd);
}

}  // namespace
