#include "services/record/picture_recording.h"

#include <gtest/gtest.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "services/record/gif_reader.h"
#include "services/record/streamed_file.h"
#include "support/quolbrin.h"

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

// The other limit: the pixels changed in all, whatever the count of frames.
TEST(PictureRecording, AWebpStopsAtItsLimitOfChangedPixels) {
  MemorySink out;
  PictureRecording rec;
  StartPictureRecording(rec, RecordingFormat::Webp, out.sink(), ProgramRecording());
  // The whole first frame, then a pixel a frame.
  rec.webpChangeLimit = kScreenWidth * kScreenHeight + 2;
  MachineState s(true);
  std::uint64_t ms = 0;
  for (int i = 0; i < 10; ++i, ms += 1000) {
    Paint(s, 100 + i, 100, 5);
    ASSERT_TRUE(RecordPictureFrame(rec, s, BlinkPhase::Shown, ms)) << rec.error;
  }
  EXPECT_TRUE(rec.full);
  ASSERT_TRUE(FinishPictureRecording(rec, ms)) << rec.error;
  EXPECT_EQ(WebpEnds(out.bytes), (std::vector<int>{1000, 2000, 3000, 5000}));
}

// A file past the limit says so once, takes nothing more, and is written
// whole at the end with what it took.
TEST(PictureRecording, AWebpFilePastItsLimitSaysSoAndKeepsItsFrames) {
  support::TempDir dir;
  std::string error;
  const std::unique_ptr<RecordingFile> r = StartRecordingFile(dir.file("r.webp"), RecordingFormat::Webp, error);
  ASSERT_TRUE(r) << error;
  r->picture->webpFrameLimit = 2;
  MachineState s(true);
  testing::internal::CaptureStderr();
  std::uint64_t ms = 0;
  for (int i = 0; i < 8; ++i, ms += 1000) {
    Paint(s, 100 + i, 100, 5);
    EXPECT_TRUE(OfferRecordingFrame(*r, s, BlinkPhase::Shown, ms));
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.rfind("quolbrin: cannot record more into the recording '", 0), 0u) << said;
  EXPECT_NE(said.find("a WebP is assembled in memory"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  ASSERT_TRUE(FinishRecordingFile(*r, ms));
  const std::string bytes = support::FileText(dir.file("r.webp"));
  EXPECT_EQ(WebpEnds(std::vector<std::uint8_t>(bytes.begin(), bytes.end())).size(), 4u);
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
