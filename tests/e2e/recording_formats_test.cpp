// Recordings and screenshots of the board's crop, at a scale, as the
// program writes them.
#include <gtest/gtest.h>
#include <webp/demux.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "services/record/gif_reader.h"
#include "support/png_reader.h"
#include "support/quolbrin.h"

namespace {

using support::RunQuolbrin;
using support::TempDir;

const std::vector<std::string> kRun = {"--headless", "--clock", "12:34:56.78", "--keys", "0", "--polls", "3000"};

std::vector<std::string> With(std::vector<std::string> more) {
  std::vector<std::string> arguments = kRun;
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

std::uint32_t Packed(const support::Rgb& c) {
  return static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | static_cast<std::uint32_t>(c.b);
}

// The screenshot's board crop is the whole screenshot's columns 120 to 491,
// and the last frame of a board recording at scale 3 is that crop, each
// pixel 3 x 3.
TEST(RecordingFormats, TheBoardCropAndTheScaleOfScreenshotsAndGifs) {
  TempDir dir;
  ASSERT_EQ(RunQuolbrin(With({"--screenshot", dir.file("whole.png")})).status, 0);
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
  ASSERT_EQ(std::make_pair(gif.width, gif.height), std::make_pair(1116, 1200));
  const std::vector<std::uint32_t> last = gif.lastCanvas();
  for (int y = 0; y < 1200; ++y)
    for (int x = 0; x < 1116; ++x)
      ASSERT_EQ(last[static_cast<std::size_t>(y * 1116 + x)], Packed(crop.at(x / 3, y / 3))) << x << "," << y;
}

// A bad view or format is one line and exit 2, before the run, and no
// file is made; headless, --record-format is for --record - only.
TEST(RecordingFormats, BadValuesAreOneLineAndExitTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"--record-scale", "0"},       {"--record-scale", "9"},    {"--record-scale", "x"},    {"--record-crop", "moon"},
      {"--screenshot-crop", "moon"}, {"--record-format", "gif"}, {"--record-format", "mkv"},
  };
  for (const std::vector<std::string>& bad : cases) {
    SCOPED_TRACE(bad.front() + " " + bad.back());
    TempDir dir;
    std::vector<std::string> more = {"--record", dir.file("r.gif"), "--screenshot", dir.file("s.png")};
    more.insert(more.end(), bad.begin(), bad.end());
    const support::Finished run = RunQuolbrin(With(more));
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.substr(run.err.find('\n') + 1), "Try 'quolbrin --help' for more information.\n") << run.err;
    EXPECT_TRUE(dir.entries().empty());
  }
}

gif_test::Gif ReadGif(const std::string& path) {
  const std::string bytes = support::FileText(path);
  return gif_test::Decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// What ffprobe says of a file: its picture's size and its play time.
struct Probed {
  int width = 0, height = 0;
  double seconds = 0;
  std::string error;
};

Probed Probe(const std::string& path) {
  const support::Finished run =
      support::RunTool({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                        "stream=width,height:format=duration", "-of", "default=noprint_wrappers=1", path},
                       support::kRunTimeout);
  Probed p;
  if (!run.exited || run.status != 0) {
    p.error = "ffprobe: " + run.err;
    return p;
  }
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "width") p.width = std::atoi(value.c_str());
    if (key == "height") p.height = std::atoi(value.c_str());
    if (key == "duration") p.seconds = std::atof(value.c_str());
  }
  return p;
}

// A WebP animation decoded by libwebp's demuxer: each frame's picture as
// 0xRRGGBB and the time it ends at.
struct Webp {
  int width = 0, height = 0;
  std::vector<std::vector<std::uint32_t>> frames;
  std::vector<int> endsMs;
  bool ok = false;
};

Webp ReadWebp(const std::string& path) {
  const std::string bytes = support::FileText(path);
  Webp out;
  WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return out;
  options.color_mode = MODE_RGBA;
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  if (decoder == nullptr) return out;
  WebPAnimInfo info;
  WebPAnimDecoderGetInfo(decoder, &info);
  out.width = static_cast<int>(info.canvas_width);
  out.height = static_cast<int>(info.canvas_height);
  while (WebPAnimDecoderHasMoreFrames(decoder)) {
    std::uint8_t* rgba = nullptr;
    int ends = 0;
    if (!WebPAnimDecoderGetNext(decoder, &rgba, &ends)) break;
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(out.width * out.height));
    for (std::size_t i = 0; i < picture.size(); ++i)
      picture[i] = std::uint32_t{rgba[4 * i]} << 16 | std::uint32_t{rgba[4 * i + 1]} << 8 | rgba[4 * i + 2];
    out.frames.push_back(std::move(picture));
    out.endsMs.push_back(ends);
  }
  out.ok = !WebPAnimDecoderHasMoreFrames(decoder);
  WebPAnimDecoderDelete(decoder);
  return out;
}

// Every format takes the crop and the scale: the size of its pictures as
// ffprobe and webpinfo read them, the videos at twice the size by default.
TEST(RecordingFormats, EveryFormatHasTheSizeOfItsView) {
  struct Case {
    const char* name;
    std::vector<std::string> view;
    int width, height;
  };
  const Case cases[] = {
      {"r.gif", {"--record-crop", "board", "--record-scale", "2"}, 744, 800},
      {"r.webp", {"--record-crop", "board"}, 372, 400},
      {"r.webp", {"--record-scale", "2"}, 1280, 800},
      {"r.mp4", {"--record-crop", "board"}, 744, 800},
      {"r.mp4", {"--record-scale", "1"}, 640, 400},
      {"r.webm", {"--record-crop", "board"}, 744, 800},
      {"r.webm", {"--record-crop", "board", "--record-scale", "1"}, 372, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " " << c.view.front() << " " << c.view.back());
    TempDir dir;
    std::vector<std::string> more = {"--polls", "1000", "--record", dir.file(c.name)};
    more.insert(more.end(), c.view.begin(), c.view.end());
    const support::Finished run = RunQuolbrin(With(more));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    if (std::string(c.name) == "r.webp") {
      const support::Finished info = support::RunTool({"/usr/bin/webpinfo", dir.file(c.name)}, support::kRunTimeout);
      EXPECT_EQ(info.status, 0) << info.out;
      const std::string size = "Canvas size " + std::to_string(c.width) + " x " + std::to_string(c.height);
      EXPECT_NE(info.out.find(size), std::string::npos) << info.out;
      continue;
    }
    const Probed p = Probe(dir.file(c.name));
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(std::make_pair(p.width, p.height), std::make_pair(c.width, c.height));
  }
}

// The WebP of a run holds the GIF's frames of the same run, pixel for
// pixel, each ending when the GIF's does.
TEST(RecordingFormats, WebpFramesAreTheGifsPixelForPixel) {
  TempDir dir;
  for (const char* name : {"r.gif", "r.webp"})
    ASSERT_EQ(RunQuolbrin(With({"--record", dir.file(name), "--record-crop", "board", "--record-scale", "2"})).status,
              0);
  const gif_test::Gif gif = ReadGif(dir.file("r.gif"));
  const Webp webp = ReadWebp(dir.file("r.webp"));
  ASSERT_TRUE(gif.ok && webp.ok) << gif.error;
  ASSERT_EQ(std::make_pair(webp.width, webp.height), std::make_pair(gif.width, gif.height));
  ASSERT_EQ(webp.frames.size(), gif.frames.size());
  long endsCs = 0;
  for (std::size_t i = 0; i < gif.frames.size(); ++i) {
    endsCs += gif.frames[i].delay;
    EXPECT_EQ(webp.frames[i], gif.canvasAfter(i)) << "frame " << i;
    EXPECT_EQ(webp.endsMs[i], endsCs * 10) << "frame " << i;
  }
}

// The videos decoded by ffmpeg are, frame by frame, within 40 dB PSNR of
// the GIF's frames at the same scale on average, and no frame under 35 dB.
TEST(RecordingFormats, VideosKeepThePixelArtsQuality) {
  TempDir dir;
  const std::vector<std::string> board = {"--record-crop", "board", "--record-scale", "2"};
  for (const char* name : {"r.gif", "r.mp4", "r.webm"}) {
    std::vector<std::string> more = {"--polls", "12000", "--record", dir.file(name)};
    more.insert(more.end(), board.begin(), board.end());
    ASSERT_EQ(RunQuolbrin(With(more)).status, 0) << name;
  }
  for (const char* name : {"r.mp4", "r.webm"}) {
    SCOPED_TRACE(name);
    const std::string stats = dir.file(std::string(name) + ".psnr");
    const support::Finished run = support::RunTool(
        {"/usr/bin/ffmpeg", "-v", "error", "-i", dir.file(name), "-i", dir.file("r.gif"), "-lavfi",
         "[0:v]format=rgb24[a];[1:v]format=rgb24[b];[a][b]psnr=stats_file=" + stats, "-f", "null", "-"},
        support::kRunTimeout);
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream lines(support::FileText(stats));
    double sum = 0, worst = 1e9;
    int frames = 0;
    for (std::string line; std::getline(lines, line);) {
      const auto at = line.find("psnr_avg:");
      if (at == std::string::npos) continue;
      const std::string value = line.substr(at + 9, line.find(' ', at) - at - 9);
      // Frames decoded exactly read "inf".
      const double db = value == "inf" ? 100.0 : std::atof(value.c_str());
      sum += db;
      worst = std::min(worst, db);
      ++frames;
    }
    ASSERT_GT(frames, 40);
    EXPECT_GE(sum / frames, 40.0);
    EXPECT_GE(worst, 35.0);
  }
}

// A time-lapse plays as long in every format: the videos' time stamps
// carry the chooser's delays, the quiet cap and the hold on the last frame.
TEST(RecordingFormats, EveryFormatPlaysAsLongAsTheGif) {
  TempDir dir;
  for (const char* name : {"r.gif", "r.webp", "r.mp4", "r.webm"}) {
    const support::Finished run = RunQuolbrin({"--headless", "--clock", "12:34:56.78", "--keys", "0", "--polls",
                                               "100000", "--record-speed", "20", "--record-quiet", "1", "--record-crop",
                                               "board", "--record-scale", "1", "--record", dir.file(name)});
    ASSERT_EQ(run.status, 0) << name << ": " << run.err;
  }
  const gif_test::Gif gif = ReadGif(dir.file("r.gif"));
  ASSERT_TRUE(gif.ok);
  const double seconds = static_cast<double>(gif.totalDelay()) / 100;
  ASSERT_GT(seconds, 4.0);
  const Webp webp = ReadWebp(dir.file("r.webp"));
  ASSERT_TRUE(webp.ok);
  EXPECT_NEAR(webp.endsMs.back() / 1000.0, seconds, seconds / 100);
  for (const char* name : {"r.mp4", "r.webm"}) {
    const Probed p = Probe(dir.file(name));
    ASSERT_EQ(p.error, "");
    EXPECT_NEAR(p.seconds, seconds, seconds / 100) << name;
  }
}

// The top-level boxes of an MP4, in their order.
std::vector<std::string> Boxes(const std::string& bytes) {
  std::vector<std::string> names;
  for (std::size_t at = 0; at + 8 <= bytes.size() && names.size() < 16;) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    const std::size_t size = std::size_t{p[0]} << 24 | std::size_t{p[1]} << 16 | std::size_t{p[2]} << 8 | p[3];
    names.push_back(bytes.substr(at + 4, 4));
    if (size < 8) break;
    at += size;
  }
  return names;
}

// An MP4 has its index before its pictures, so that it plays while it
// loads, in a file and on standard output, where it is made in a
// temporary file first, as a line says; WebM streams there too.
TEST(RecordingFormats, VideosOnStandardOutputAreWholeWithTheIndexFirst) {
  TempDir dir;
  ASSERT_EQ(RunQuolbrin(With({"--record", dir.file("r.mp4")})).status, 0);
  for (const char* format : {"mp4", "webm"}) {
    SCOPED_TRACE(format);
    const support::Finished run = RunQuolbrin(With({"--record", "-", "--record-format", format}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("made in a temporary file and copied there when it is complete"), std::string::npos)
        << run.err;
    const std::string path = dir.file(std::string("out.") + format);
    {
      std::ofstream out(path, std::ios::binary);
      out << run.out;
    }
    const Probed p = Probe(path);
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(std::make_pair(p.width, p.height), std::make_pair(1280, 800));
    if (std::string(format) != "mp4") continue;
    EXPECT_EQ(run.out, support::FileText(dir.file("r.mp4"))) << "the same bytes as the file";
    const std::vector<std::string> boxes = Boxes(run.out);
    const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
    const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
    ASSERT_TRUE(moov != boxes.end() && mdat != boxes.end());
    EXPECT_LT(moov - boxes.begin(), mdat - boxes.begin());
  }
}

}  // namespace
