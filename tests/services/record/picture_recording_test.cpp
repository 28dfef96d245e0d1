#include "services/record/picture_recording.h"

#include <gtest/gtest.h>
#include <webp/demux.h>

#include <cstdint>
#include <vector>

#include "services/record/gif_reader.h"

namespace {

using gif_test::MemorySink;

void Paint(MachineState& s, int x, int y, std::uint8_t colour) {
  s.display.pages[0][static_cast<std::size_t>(y * kScreenWidth + x)] = colour;
  ++s.display.changes;
}

// The frames' end times of a WebP held in memory; empty when it does not
// decode.
std::vector<int> WebpEnds(const std::vector<std::uint8_t>& bytes) {
  std::vector<int> ends;
  WebPData data{bytes.data(), bytes.size()};
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, nullptr);
  if (decoder == nullptr) return ends;
  while (WebPAnimDecoderHasMoreFrames(decoder)) {
    std::uint8_t* rgba = nullptr;
    int end = 0;
    if (!WebPAnimDecoderGetNext(decoder, &rgba, &end)) break;
    ends.push_back(end);
  }
  WebPAnimDecoderDelete(decoder);
  return ends;
}

// A WebP is assembled in memory: past its limit of frames it takes no
// more, and what it took is written whole at the end, the last frame held
// as it would be at the end of a run.
TEST(PictureRecording, AWebpStopsAtItsLimitKeepingItsFrames) {
  MemorySink out;
  PictureRecording rec;
  StartPictureRecording(rec, RecordingFormat::Webp, out.sink(), ProgramRecording());
  rec.webpFrameLimit = 3;
  MachineState s(true);
  std::uint64_t ms = 0;
  for (int i = 0; i < 10; ++i, ms += 1000) {
    Paint(s, 100 + i, 100, 5);
    ASSERT_TRUE(RecordPictureFrame(rec, s, BlinkPhase::Shown, ms)) << rec.error;
    // The limit counts the frames encoded, two behind the screens offered.
    EXPECT_EQ(rec.full, i >= 4) << i;
  }
  ASSERT_TRUE(FinishPictureRecording(rec, ms)) << rec.error;
  // The three frames the limit allowed, then the two on their way when it
  // was reached, the last held two seconds.
  EXPECT_EQ(WebpEnds(out.bytes), (std::vector<int>{1000, 2000, 3000, 4000, 6000}));
}

// A recording that never got a frame is a failure, not an empty file.
TEST(PictureRecording, NoFrameIsAFailure) {
  for (const RecordingFormat format : {RecordingFormat::Webp, RecordingFormat::Mp4, RecordingFormat::Webm}) {
    MemorySink out;
    PictureRecording rec;
    StartPictureRecording(rec, format, out.sink(), ProgramRecording());
    EXPECT_FALSE(FinishPictureRecording(rec, 1000));
    EXPECT_EQ(rec.error, "the recording holds no frame");
    EXPECT_TRUE(out.bytes.empty());
  }
}

}  // namespace
