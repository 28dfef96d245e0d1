// Recordings, traces and the settled check of the built program, read back
// from the files it writes: GIFs with giflib and gifsicle, traces against
// the boards counted from the same run's screenshots.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/study/study_plan.h"
#include "host/study/study_run.h"
#include "services/keys/key_record.h"
#include "services/observe/fate.h"
#include "services/record/frame_chooser.h"
#include "services/record/gif_reader.h"
#include "support/png_reader.h"
#include "support/program_harness.h"
#include "support/quolbrin.h"

namespace {

using support::RunQuolbrin;
using support::TempDir;

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The screenshot as 0xRRGGBB, as the GIF reader's canvas holds it.
std::vector<std::uint32_t> Pixels(const support::Image& image) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i + 2 < image.rgb.size(); i += 3)
    out.push_back(std::uint32_t{image.rgb[i]} << 16 | std::uint32_t{image.rgb[i + 1]} << 8 | image.rgb[i + 2]);
  return out;
}

// The first differing pixel of two screens, for the failure message.
std::string FirstDifference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return "pixel " + std::to_string(i % 640) + "," + std::to_string(i / 640);
  return "none";
}

support::Finished RunTool(const std::vector<std::string>& command) {
  return support::RunTool(command, support::kRunTimeout);
}

std::string FindGifsicle() {
  for (const char* path : {"/usr/bin/gifsicle", "/usr/local/bin/gifsicle"})
    if (std::filesystem::exists(path)) return path;
  return {};
}

const std::vector<std::string> kLargeBoard{"--headless", "--clock", "12:34:56.78", "--keys", "0"};

std::vector<std::string> With(std::vector<std::string> base, const std::vector<std::string>& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

struct RecordCase {
  std::uint64_t polls, every;
  int unitCs;  // every delay is a whole number of these
};

// The recording ends on the run's screenshot, has a frame for each
// --record-every polls at most, each delay a multiple of the frame's time,
// and the delays add up to the run's length at 1000 polls a second (2 cs a
// frame at the least), not an interval more.
TEST(Observe, RecordingFollowsRecordEveryAndEndsOnTheScreenshot) {
  const RecordCase cases[] = {{3000, 40, 4}, {2500, 1000, 100}, {1000, 10, 1}, {30000, 400, 40}, {3000, 200, 20}};
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.polls << " polls, a frame every " << c.every);
    TempDir dir;
    const support::Finished run = RunQuolbrin(
        With(kLargeBoard, {"--polls", std::to_string(c.polls), "--record", dir.file("run.gif"), "--record-every",
                           std::to_string(c.every), "--screenshot", dir.file("run.png")}));
    ASSERT_TRUE(run.exited && run.status == 0) << run.err;
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"run.gif", "run.png"}));
    const gif_test::Gif gif = gif_test::Decode(ReadBytes(dir.file("run.gif")));
    ASSERT_TRUE(gif.ok) << gif.error;
    ASSERT_FALSE(gif.frames.empty());
    const support::Image shot = support::ReadPng(dir.file("run.png"));
    ASSERT_TRUE(shot.ok()) << shot.error;
    EXPECT_TRUE(gif.lastCanvas() == Pixels(shot)) << FirstDifference(gif.lastCanvas(), Pixels(shot));
    const std::uint64_t framesAtMost = c.polls / c.every + 1;
    EXPECT_LE(gif.frames.size(), framesAtMost);
    // A run that ends between two frames holds its last one until the end;
    // under 2 cs frames merge, in real time still.
    if (c.polls % c.every == 0 && c.every >= 20) {
      for (const gif_test::Frame& f : gif.frames) EXPECT_EQ(f.delay % c.unitCs, 0) << f.delay;
    }
    for (const gif_test::Frame& f : gif.frames) EXPECT_GE(f.delay, 2);
    // Then the end is held two seconds before the loop starts again.
    EXPECT_EQ(gif.totalDelay(), static_cast<long>((c.polls + 5) / 10 + kGifLastHoldCs));
  }
}

// A title left at once is no opening frame, however far apart the frames:
// the recording opens on the board, shown for the whole first interval.
TEST(Observe, RecordingOpensOnTheBoardTheRunWentTo) {
  TempDir dir;
  const support::Finished title =
      RunQuolbrin(With(kLargeBoard, {"--polls", "0", "--screenshot", dir.file("title.png")}));
  ASSERT_TRUE(title.exited && title.status == 0) << title.err;
  const support::Image shot = support::ReadPng(dir.file("title.png"));
  ASSERT_TRUE(shot.ok()) << shot.error;
  for (const std::uint64_t every : {40, 200, 1000, 5000}) {
    SCOPED_TRACE(testing::Message() << "a frame every " << every);
    const std::string gifName = dir.file("run" + std::to_string(every) + ".gif");
    const support::Finished run = RunQuolbrin(
        With(kLargeBoard, {"--polls", "10000", "--record-every", std::to_string(every), "--record", gifName}));
    ASSERT_TRUE(run.exited && run.status == 0) << run.err;
    const gif_test::Gif gif = gif_test::Decode(ReadBytes(gifName));
    ASSERT_TRUE(gif.ok) << gif.error;
    ASSERT_GE(gif.frames.size(), 2u);
    EXPECT_FALSE(gif.canvasAfter(0) == Pixels(shot));
    EXPECT_EQ(gif.frames[0].delay % static_cast<long>(every / 10), 0) << gif.frames[0].delay;
  }
}

// gifsicle, a decoder of its own, reads the same frames and delays, and
// composes the same last picture as the screenshot.
TEST(Observe, RecordingReadsBackWithGifsicle) {
  const std::string gifsicle = FindGifsicle();
  if (gifsicle.empty()) GTEST_SKIP() << "needs gifsicle (scripts/install-deps installs it)";
  TempDir dir;
  const support::Finished run = RunQuolbrin(
      With(kLargeBoard, {"--polls", "8000", "--record", dir.file("run.gif"), "--screenshot", dir.file("run.png")}));
  ASSERT_TRUE(run.exited && run.status == 0) << run.err;
  const gif_test::Gif gif = gif_test::Decode(ReadBytes(dir.file("run.gif")));
  ASSERT_TRUE(gif.ok) << gif.error;

  const support::Finished info = RunTool({gifsicle, "--info", dir.file("run.gif")});
  ASSERT_TRUE(info.exited && info.status == 0) << info.err;
  EXPECT_NE(info.out.find(std::to_string(gif.frames.size()) + " images"), std::string::npos) << info.out;
  std::vector<std::string> delays;
  for (std::size_t at = info.out.find("delay "); at != std::string::npos; at = info.out.find("delay ", at + 1))
    delays.push_back(info.out.substr(at + 6, info.out.find('s', at + 6) - at - 6));
  ASSERT_EQ(delays.size(), gif.frames.size()) << info.out;
  for (std::size_t i = 0; i < delays.size(); ++i) {
    std::ostringstream expected;
    expected << gif.frames[i].delay / 100 << '.' << (gif.frames[i].delay % 100 < 10 ? "0" : "")
             << gif.frames[i].delay % 100;
    EXPECT_EQ(delays[i], expected.str()) << "frame " << i;
  }

  // Its last frame unoptimised, that is composed by gifsicle, whole.
  const support::Finished last = RunTool({gifsicle, "-U", dir.file("run.gif"), "#-1", "-o", dir.file("last.gif")});
  ASSERT_TRUE(last.exited && last.status == 0) << last.err;
  const gif_test::Gif whole = gif_test::Decode(ReadBytes(dir.file("last.gif")));
  ASSERT_TRUE(whole.ok && whole.frames.size() == 1) << whole.error;
  EXPECT_EQ(whole.frames[0].width * whole.frames[0].height, 640 * 400);
  const support::Image shot = support::ReadPng(dir.file("run.png"));
  EXPECT_TRUE(whole.lastCanvas() == Pixels(shot)) << FirstDifference(whole.lastCanvas(), Pixels(shot));
}

// The delays in centiseconds as gifsicle, a decoder of its own, reads them.
std::vector<long> GifsicleDelays(const std::string& gifsicle, const std::string& file) {
  const support::Finished info = RunTool({gifsicle, "--info", file});
  EXPECT_TRUE(info.exited && info.status == 0) << info.err;
  std::vector<long> delays;
  for (std::size_t at = info.out.find("delay "); at != std::string::npos; at = info.out.find("delay ", at + 1))
    delays.push_back(std::lround(std::stod(info.out.substr(at + 6)) * 100));
  return delays;
}

struct PlaybackCase {
  const char* name;
  std::vector<std::string> arguments;
  long playsCs;    // before the last frame's two-second hold, within one frame
  long longestCs;  // no delay but the last longer; 0: no limit
};

// How long a recording plays, read back by gifsicle: the run's time at 1000
// polls a second, divided by --record-speed, from --record-from on, with
// --record-quiet cutting long holds; in real time below --record-every 20.
TEST(Observe, RecordingPlaysForTheRunsTimeAsAsked) {
  const std::string gifsicle = FindGifsicle();
  if (gifsicle.empty()) GTEST_SKIP() << "needs gifsicle (scripts/install-deps installs it)";
  const PlaybackCase cases[] = {
      {"every 10, real time", {"--polls", "20000", "--record-every", "10"}, 2000, 0},
      {"speed 20", {"--polls", "20000", "--record-speed", "20"}, 100, 0},
      {"speed 0.5", {"--polls", "2000", "--record-speed", "0.5"}, 400, 0},
      {"slow motion 0.001", {"--polls", "600", "--record-every", "200", "--record-speed", "0.001"}, 60000, 0},
      // 19 intervals: the board at 3000 polls is the one at 2000, a hold cut.
      {"quiet 0.5 s", {"--polls", "20000", "--record-every", "1000", "--record-quiet", "0.5"}, 950, 50},
      {"from 10000", {"--polls", "20000", "--record-from", "10000"}, 1000, 0},
  };
  for (const PlaybackCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--record", dir.file("run.gif")});
    const support::Finished run = RunQuolbrin(With(kLargeBoard, arguments));
    ASSERT_TRUE(run.exited && run.status == 0) << run.err;
    const std::vector<long> delays = GifsicleDelays(gifsicle, dir.file("run.gif"));
    ASSERT_FALSE(delays.empty());
    long total = 0;
    for (std::size_t i = 0; i < delays.size(); ++i) {
      total += delays[i];
      EXPECT_GE(delays[i], 2) << "frame " << i;
      if (c.longestCs != 0 && i + 1 < delays.size()) {
        EXPECT_LE(delays[i], c.longestCs) << "frame " << i;
      }
    }
    EXPECT_GE(delays.back(), static_cast<long>(kGifLastHoldCs));
    EXPECT_LE(std::labs(total - static_cast<long>(kGifLastHoldCs) - c.playsCs), 2) << total;
  }
}

// --record writes GIF only: another extension is a usage error naming
// what is supported, and no file is made.
TEST(Observe, ARecordingNamedForAnotherFormatIsRefused) {
  for (const char* name : {"run.png", "run.mp4", "run", "run.gif.txt"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    const support::Finished run = RunQuolbrin(With(kLargeBoard, {"--polls", "100", "--record", dir.file(name)}));
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("GIF only (FILE.gif"), std::string::npos) << run.err;
    EXPECT_TRUE(dir.entries().empty());
  }
}

struct CountedBoard {
  int colour[7] = {};
};

// The live cells of each colour on a screenshot of the large board, read at
// the cells' centres in the palette's colours.
CountedBoard CountScreenshot(const support::Image& image) {
  const support::Rgb colours[7] = {support::kBlack, {0, 0, 255}, {0, 170, 255}, {0, 255, 255},
                                   {0, 255, 170},   {0, 255, 0}, {255, 255, 0}};
  CountedBoard counted;
  const int n = 30;
  for (int x = 0; x <= 2 * n; ++x)
    for (int y = 0; y <= 2 * n; ++y) {
      if (!harness::OnBoard(n, x, y)) continue;
      const auto [px, py] = harness::CellPixel(n, x, y);
      for (int k = 1; k <= 6; ++k) counted.colour[k] += image.at(px, py) == colours[k];
    }
  return counted;
}

// A field of the trace as a number: the fate by its place in the enum.
std::uint64_t FateNumber(const std::string& field) {
  for (const Fate fate : {Fate::Open, Fate::Died, Fate::Settled, Fate::Cycling})
    if (field == FateName(fate)) return static_cast<std::uint64_t>(fate);
  return std::stoull(field);
}

std::vector<std::vector<std::uint64_t>> CsvRows(const std::string& text, std::string& header) {
  std::vector<std::vector<std::uint64_t>> rows;
  std::istringstream in(text);
  std::string line;
  std::getline(in, header);
  while (std::getline(in, line)) {
    std::vector<std::uint64_t> fields;
    std::istringstream fieldsIn(line);
    std::string field;
    while (std::getline(fieldsIn, field, ',')) fields.push_back(FateNumber(field));
    rows.push_back(fields);
  }
  return rows;
}

// The colours of a trace row against the screenshot of a --polls run of
// its poll count.
void ExpectRowShowsTheScreenshot(const std::vector<std::uint64_t>& row, const TempDir& dir) {
  SCOPED_TRACE(testing::Message() << "row at " << row.at(0));
  ASSERT_EQ(row.size(), 13u);
  const support::Finished shot =
      RunQuolbrin(With(kLargeBoard, {"--polls", std::to_string(row[0]), "--screenshot", dir.file("at.png")}));
  ASSERT_TRUE(shot.exited && shot.status == 0) << shot.err;
  const CountedBoard counted = CountScreenshot(support::ReadPng(dir.file("at.png")));
  std::uint64_t shown = 0;
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(row[static_cast<std::size_t>(3 + k)], static_cast<std::uint64_t>(counted.colour[k])) << "colour " << k;
    shown += row[static_cast<std::size_t>(3 + k)];
  }
  EXPECT_GE(row[3], shown) << "live counts every cell shown in a colour";
}

// The rows come every --trace-every polls and at the end, and each counts
// the colours that a --polls run of its poll count shows on its
// screenshot. With a row at every poll, the rows where the board changed
// tell a row placed a poll early or late.
TEST(Observe, TraceRowsCountTheBoardOfTheScreenshotAtTheirPolls) {
  TempDir dir;
  const support::Finished run =
      RunQuolbrin(With(kLargeBoard, {"--polls", "25500", "--trace", dir.file("run.csv"), "--trace-every", "5000"}));
  ASSERT_TRUE(run.exited && run.status == 0) << run.err;
  std::string header;
  const auto rows = CsvRows(ReadText(dir.file("run.csv")), header);
  EXPECT_EQ(header, "polls,low,high,live,colour1,colour2,colour3,colour4,colour5,colour6,changed,settled,fate");
  std::vector<std::uint64_t> polls;
  for (const auto& row : rows) polls.push_back(row.at(0));
  EXPECT_EQ(polls, (std::vector<std::uint64_t>{5000, 10000, 15000, 20000, 25000, 25500}));
  for (const auto& row : rows) {
    EXPECT_EQ(row.at(1), 1u);
    EXPECT_EQ(row.at(2), 2u);
    ExpectRowShowsTheScreenshot(row, dir);
  }

  const support::Finished every =
      RunQuolbrin(With(kLargeBoard, {"--polls", "6000", "--trace", "-", "--trace-every", "1"}));
  ASSERT_TRUE(every.exited && every.status == 0) << every.err;
  // A row placed a poll late would carry each change a poll later, so the
  // row before a change is checked as well as the change's.
  const auto rowsEvery = CsvRows(every.out, header);
  int checked = 0;
  for (std::size_t i = 1; i < rowsEvery.size() && checked < 6; ++i)
    if (rowsEvery[i].at(0) > 3000 && rowsEvery[i].at(10) > 0) {
      ++checked;
      ExpectRowShowsTheScreenshot(rowsEvery[i - 1], dir);
      ExpectRowShowsTheScreenshot(rowsEvery[i], dir);
    }
  EXPECT_EQ(checked, 6);
}

// The title and the quit prompt write no rows: they do not move the board.
// The end writes its row wherever the run ends.
TEST(Observe, TraceSkipsTheTitleAndTheQuitPrompt) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::uint64_t> polls;
  };
  const Case cases[] = {
      {"at the title", {"--headless", "--clock", "12:00:00", "--polls", "3500"}, {}},
      {"the board after 1500 polls at the title",
       {"--headless", "--keys", "@1500,1", "--polls", "4200"},
       {2000, 3000, 4000, 4200}},
      {"the quit prompt from 2000 on", {"--headless", "--keys", "0,@2000,esc", "--polls", "5000"}, {1000, 2000, 5000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const support::Finished run = RunQuolbrin(With(c.arguments, {"--trace", "-"}));
    ASSERT_TRUE(run.exited && run.status == 0) << run.err;
    std::string header;
    std::vector<std::uint64_t> polls;
    for (const auto& row : CsvRows(run.out, header)) polls.push_back(row.at(0));
    EXPECT_EQ(polls, c.polls) << run.out;
  }
}

// At 12:34:56.78 the large board settles: --until-settled powers off at the
// first check that finds it so, and the board a million polls later is the
// same picture.
TEST(Observe, UntilSettledStopsWhereNothingChangesAnyMore) {
  TempDir dir;
  const support::Finished run =
      RunQuolbrin(With(kLargeBoard, {"--until-settled", "--stats", "--screenshot", dir.file("settled.png")}));
  ASSERT_TRUE(run.exited && run.status == 0) << run.err;
  const std::size_t at = run.err.find("settled_at=");
  ASSERT_NE(at, std::string::npos) << run.err;
  const std::uint64_t settledAt = std::stoull(run.err.substr(at + 11));
  EXPECT_EQ(settledAt, 228000u);
  EXPECT_NE(run.err.find("stats: polls=" + std::to_string(settledAt) + " "), std::string::npos) << run.err;
  const support::Finished later = RunQuolbrin(
      With(kLargeBoard, {"--polls", std::to_string(settledAt + 1000000), "--screenshot", dir.file("later.png")}));
  ASSERT_TRUE(later.exited && later.status == 0) << later.err;
  const auto a = Pixels(support::ReadPng(dir.file("settled.png")));
  const auto b = Pixels(support::ReadPng(dir.file("later.png")));
  EXPECT_TRUE(a == b) << FirstDifference(a, b);
  // The trace's last row says the same.
  const support::Finished traced =
      RunQuolbrin(With(kLargeBoard, {"--until-settled", "--trace", "-", "--trace-every", "1000"}));
  ASSERT_TRUE(traced.exited && traced.status == 0) << traced.err;
  const std::string lastRow = traced.out.substr(traced.out.rfind('\n', traced.out.size() - 2) + 1);
  EXPECT_EQ(lastRow.substr(0, lastRow.find(',')), std::to_string(settledAt));
  EXPECT_EQ(lastRow.substr(lastRow.size() - 11), ",1,settled\n") << lastRow;
}

// The study's runs stop where --until-settled stops the same run: both are
// the one settled check that every machine runs.
TEST(Observe, TheStudyFindsTheSettledAtOfUntilSettled) {
  const StudyRun runs[] = {{0, 30, {1, 2}, TimeOfDay{12, 34, 56, 78}},
                           {1, 18, {1, 2}, TimeOfDay{0, 0, 0, 0}},
                           {2, 30, {2, 3}, TimeOfDay{18, 0, 0, 50}}};
  for (const StudyRun& run : runs) {
    SCOPED_TRACE(RunKeys(run) + " at " + ClockText(run.clock));
    const StudyOutcome study = RunStudyRun(run, 2000000);
    const support::Finished native = RunQuolbrin({"--headless", "--clock", ClockText(run.clock), "--keys", RunKeys(run),
                                                  "--polls", "2000000", "--until-settled", "--stats"});
    ASSERT_TRUE(native.exited && native.status == 0) << native.err;
    const std::string said = study.settled ? "settled_at=" + std::to_string(study.settledAt) + " " : "settled_at=none ";
    EXPECT_NE(native.err.find(said), std::string::npos) << said << native.err;
    EXPECT_NE(native.err.find("stats: polls=" + std::to_string(study.polls) + " "), std::string::npos) << native.err;
  }
}

// What --stats says of settled_at: the number, "none", or "" when it says
// nothing.
std::string SettledAt(const std::string& err) {
  const std::size_t at = err.find("settled_at=");
  if (at == std::string::npos) return "";
  return err.substr(at + 11, err.find_first_of(" \n", at) - at - 11);
}

// The trace's last row, without its line end.
std::string LastRow(const std::string& trace) {
  std::string row = trace.substr(trace.rfind('\n', trace.size() - 2) + 1);
  while (!row.empty() && (row.back() == '\n' || row.back() == '\r')) row.pop_back();
  return row;
}

// The check due at the last poll runs however the run ends there: a --polls
// limit on a multiple of the checks finds what a longer run finds, with a
// trace or without. An end between the checks writes its row, settled or
// not, but is no check of its own: settled_at is only ever a multiple.
TEST(Observe, TheLastPollIsCheckedHoweverTheRunEnds) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    const char *settledAt, *lastRow;  // lastRow: its ending, with a trace
  } cases[] = {
      {"--polls on the check", {"--polls", "228000"}, "228000", nullptr},
      {"--polls past it", {"--polls", "228001"}, "228000", nullptr},
      {"--polls on the check, traced", {"--polls", "228000", "--trace", "-"}, "228000", "228000,"},
      {"an end between the checks",
       {"--polls", "300000", "--trace", "-", "--trace-every", "1000000"},
       "none",
       "300000,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const support::Finished run = RunQuolbrin(With(With(kLargeBoard, c.arguments), {"--stats"}));
    ASSERT_TRUE(run.exited && run.status == 0) << run.err;
    EXPECT_EQ(SettledAt(run.err), c.settledAt) << run.err;
    if (!c.lastRow) continue;
    const std::string row = LastRow(run.out), beforeFate = row.substr(0, row.rfind(','));
    EXPECT_EQ(row.rfind(c.lastRow, 0), 0u) << row;
    EXPECT_EQ(beforeFate.substr(beforeFate.size() - 2), ",1") << "the board is settled there: " << row;
  }
}

// Every CSV the program writes ends its lines in LF alone, so that line
// tools read the last field as it is: awk -F, '$12==1' finds the trace's
// settled rows.
TEST(Observe, EveryCsvEndsItsLinesInLfAlone) {
  const support::Finished trace = RunQuolbrin(With(kLargeBoard, {"--polls", "228000", "--trace", "-"}));
  const support::Finished study =
      RunQuolbrin({"study", "--radius", "18", "--windows", "1-2", "--clocks", "1", "--polls-max", "1000", "--quiet"});
  for (const support::Finished* run : {&trace, &study}) {
    ASSERT_TRUE(run->exited && run->status == 0) << run->err;
    EXPECT_EQ(run->out.find('\r'), std::string::npos) << run->out.substr(0, 200);
    EXPECT_EQ(run->out.back(), '\n');
  }
  const std::string last = LastRow(trace.out);
  EXPECT_EQ(trace.out.substr(trace.out.size() - last.size() - 1), last + "\n");
  EXPECT_EQ(last.substr(last.rfind(',') + 1), "settled");
  EXPECT_EQ(last.substr(last.rfind(',') - 2, 2), ",1");
}

// A replay ends where its original did, so it reports what the original
// reported: the saved keys of an --until-settled run end in "off" at the
// settled check.
TEST(Observe, AReplayOfUntilSettledReportsItsSettledAt) {
  TempDir dir;
  const support::Finished original =
      RunQuolbrin(With(kLargeBoard, {"--until-settled", "--stats", "--save-keys", dir.file("run.keys")}));
  ASSERT_TRUE(original.exited && original.status == 0) << original.err;
  ASSERT_EQ(SettledAt(original.err), "228000") << original.err;
  const support::Finished replay = RunQuolbrin({"--headless", "--keys-file", dir.file("run.keys"), "--stats"});
  ASSERT_TRUE(replay.exited && replay.status == 0) << replay.err;
  EXPECT_EQ(SettledAt(replay.err), "228000") << replay.err;
}

// A study run cut by --polls-max on the check that finds the board settled
// is settled there, as one poll more finds it.
TEST(Observe, AStudyRunCutOnItsSettledCheckIsSettled) {
  const StudyRun run{0, 18, {1, 3}, TimeOfDay{11, 10, 24, 65}};
  for (const std::uint64_t pollsMax : {18000u, 18001u}) {
    SCOPED_TRACE(pollsMax);
    const StudyOutcome outcome = RunStudyRun(run, pollsMax);
    EXPECT_EQ(outcome.settled, 1);
    EXPECT_EQ(outcome.settledAt, 18000u);
    EXPECT_EQ(outcome.polls, 18000u);
  }
}

// A file that cannot be created stops the run before it starts: one line,
// exit 1, nothing left behind.
TEST(Observe, FilesThatCannotBeCreatedEndTheRunFirst) {
  TempDir dir;
  // A recording is named as a GIF, or it is refused before anything.
  for (const auto& [option, name] : {std::pair{"--record", "missing/run.gif"}, {"--trace", "missing/run.out"}}) {
    SCOPED_TRACE(option);
    const support::Finished run =
        RunQuolbrin({"--headless", "--polls", "100", option, dir.file(name), "--screenshot", dir.file("never.png")});
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find("cannot create"), std::string::npos) << run.err;
    EXPECT_TRUE(dir.entries().empty());
  }
}

// The window records the frames it presents: --record-every is the
// headless machine's alone, and refused before any window opens.
TEST(Observe, RecordEveryIsForTheHeadlessMachine) {
  const support::Finished run = RunQuolbrin({"--record-every", "5"});
  ASSERT_TRUE(run.exited) << run.err;
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.rfind("quolbrin: option '--record-every' is for --headless, not for the window\n", 0), 0u)
      << run.err;
}

// A headless run followed through its trace on standard output ends when
// the reader goes (| head -1), as a broken pipe ends a program: one line that
// removes nothing, exit 1, and the end-of-run files still written. Before
// the first row or after it, with a --polls limit far off or none at all:
// the run would otherwise go on unseen, for ever without a limit.
TEST(Observe, AReaderThatGoesAwayEndsTheRun) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    bool readFirstLine;  // false: the reader is gone before anything comes
  } cases[] = {
      {"| head -1, a limit far off", {"--polls", "100000000", "--trace-every", "1"}, true},
      {"| head -1, no limit", {}, true},
      {"gone at the start, no limit", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::vector<std::string> command{QUOLBRIN_BINARY};
    for (const std::string& arg :
         With(With(kLargeBoard, c.arguments),
              {"--trace", "-", "--stats", "--screenshot", dir.file("end.png"), "--save-keys", dir.file("end.keys")}))
      command.push_back(arg);
    support::Child child = support::Spawn(command);
    ASSERT_GE(child.pid, 0) << child.spawnError;
    std::string first;
    while (c.readFirstLine && first.find('\n') == std::string::npos) {
      char buffer[256];
      const ssize_t n = read(child.out, buffer, sizeof buffer);
      if (n <= 0) break;
      first.append(buffer, static_cast<std::size_t>(n));
    }
    close(child.out);
    child.out = -1;
    const support::Finished run = support::Wait(child, std::chrono::seconds(30));
    ASSERT_TRUE(run.exited) << "the run went on without its reader\n" << run.err;
    EXPECT_EQ(run.status, 1);
    if (c.readFirstLine) {
      EXPECT_EQ(first.rfind("polls,low,high,", 0), 0u) << first;
    }
    std::istringstream lines(run.err);
    std::vector<std::string> said;
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("stats: ", 0) != 0) said.push_back(line);
    EXPECT_EQ(said, std::vector<std::string>{"quolbrin: cannot write the trace to standard output: Broken pipe; "
                                             "the run ends"})
        << run.err;
    EXPECT_TRUE(support::ReadPng(dir.file("end.png")).ok());
    // The saved keys end where the run did, and replay to the same end.
    const std::string keys = ReadText(dir.file("end.keys"));
    EXPECT_NE(keys.find(",off\n"), std::string::npos) << keys;
    const std::size_t polls = run.err.find("stats: polls=");
    ASSERT_NE(polls, std::string::npos) << run.err;
    const support::Finished replay = RunQuolbrin({"--headless", "--keys-file", dir.file("end.keys"), "--stats"});
    ASSERT_TRUE(replay.exited && replay.status == 0) << replay.err;
    EXPECT_EQ(replay.err.substr(replay.err.find("stats: polls="), 20), run.err.substr(polls, 20));
  }
}

// A write that fails during the run (a file size limit, under prlimit)
// stops that file alone: one line, the file removed, the run goes on to its
// end and its screenshot, and the exit status is 1.
TEST(Observe, AWriteThatFailsStopsItsFileAndTheRunGoesOn) {
  if (!std::filesystem::exists("/usr/bin/prlimit")) GTEST_SKIP() << "needs prlimit (util-linux)";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    const char *what, *file;  // the file that fails, and what the error calls it
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {"the recording", {"--record", "run.gif", "--trace", "run.csv"}, "recording", "run.gif", {"run.csv", "run.png"}},
      {"the trace",
       {"--record", "run.gif", "--record-every", "20000", "--trace", "run.csv", "--trace-every", "1"},
       "trace",
       "run.csv",
       {"run.gif", "run.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::vector<std::string> command{"/usr/bin/prlimit", "--fsize=40000", QUOLBRIN_BINARY};
    for (const std::string& arg :
         With(kLargeBoard, {"--polls", "60000", "--screenshot", dir.file("run.png"), "--stats"}))
      command.push_back(arg);
    // The files in the test's folder; the counts as they are.
    for (const std::string& arg : c.arguments) command.push_back(arg.rfind("run.", 0) == 0 ? dir.file(arg) : arg);
    support::SpawnSetup setup;
    setup.ignored = {SIGXFSZ};  // the limit then fails the write instead of ending the process
    support::Child child = support::Spawn(command, setup);
    ASSERT_GE(child.pid, 0) << child.spawnError;
    const support::Finished run = support::Wait(child, support::kRunTimeout);
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string error = "cannot write the " + std::string(c.what) + " '" + dir.file(c.file) +
                              "': File too large (nothing is left of it)\n";
    EXPECT_NE(run.err.find(error), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("stats: polls=60000 "), std::string::npos) << "the run went on to its end\n" << run.err;
    EXPECT_EQ(dir.entries(), c.left);
  }
}

}  // namespace
