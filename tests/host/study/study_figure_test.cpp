// The study's figures: their numbers on a small CSV worked out by hand, the
// format that a file's name asks for, and the files that --plot-from draws
// read back by the tools a reader has (xmllint, pdfinfo, pdftotext, libpng).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "host/study/clock_columns.h"
#include "host/study/study_csv.h"
#include "host/study/study_look.h"
#include "host/study/study_plot.h"
#include "host/study/study_summary.h"
#include "services/keys/key_record.h"
#include "support/png_reader.h"
#include "support/quolbrin.h"
#include "support/run_expectations.h"

namespace {

using support::Finished;
using support::RunQuolbrin;
using support::TempDir;

// Settle times in sweeps, polls / cells: 1027 polls are one sweep of the
// small board, 2791 of the large.
//   radius 18 [1, 3]: 1, 2, 4, 8 sweeps and one run unsettled;
//   radius 30 [1, 1]: two runs unsettled;
//   radius 30 [2, 2]: 1, 10, 2 sweeps.
// Five clocks, polls_max 10000 and 30000.
const std::string kCsv =
    std::string(StudyCsvHeader()) +
    "0,18,1,3,12:00:00.00,\"1,up\",1,1027,1027,0,0,0,0,0,0,0,settled,1027,,,1027,1.00,10000\n"
    "1,18,1,3,03:00:00.00,\"1,up\",1,4108,4108,0,0,0,0,0,0,0,settled,4108,,,1027,4.00,10000\n"
    "2,18,1,3,04:00:00.00,\"1,up\",0,,10000,5,5,0,0,0,0,0,open,,,,1027,,10000\n"
    "3,18,1,3,05:00:00.00,\"1,up\",1,8216,8216,0,0,0,0,0,0,0,settled,8216,,,1027,8.00,10000\n"
    "4,18,1,3,06:00:00.00,\"1,up\",1,2054,2054,0,0,0,0,0,0,0,settled,2054,,,1027,2.00,10000\n"
    "5,30,1,1,12:00:00.00,\"0,down\",0,,30000,1,1,0,0,0,0,0,open,,,,2791,,30000\n"
    "6,30,1,1,03:00:00.00,\"0,down\",0,,30000,1,1,0,0,0,0,0,open,,,,2791,,30000\n"
    "7,30,2,2,12:00:00.00,\"0,down,right\",1,2791,2791,0,0,0,0,0,0,0,settled,2791,,,2791,1.00,30000\n"
    "8,30,2,2,03:00:00.00,\"0,down,right\",1,27910,27910,0,0,0,0,0,0,0,settled,27910,,,2791,10.00,30000\n"
    "9,30,2,2,04:00:00.00,\"0,down,right\",1,5582,5582,0,0,0,0,0,0,0,settled,5582,,,2791,2.00,30000\n";

std::vector<StudyRow> Rows() {
  std::vector<StudyRow> rows;
  std::string error;
  EXPECT_TRUE(ParseStudyCsv(kCsv, rows, error)) << error;
  return rows;
}

constexpr std::size_t kSettled = static_cast<std::size_t>(Fate::Settled);
constexpr std::size_t kNotSettled = static_cast<std::size_t>(Fate::Open);

void ExpectHandWorked(const StudySummary& s) {
  EXPECT_EQ(s.runs, 10u);
  EXPECT_EQ(s.windows, 3u);
  ASSERT_EQ(s.clocks.size(), 5u);
  EXPECT_EQ(ClockText(s.clocks.front()), "03:00:00.00");
  EXPECT_EQ(ClockText(s.clocks.back()), "12:00:00.00");
  EXPECT_EQ(s.pollsMaxLow, 10000u);
  EXPECT_EQ(s.pollsMaxHigh, 30000u);
  ASSERT_EQ(s.boards.size(), 2u);
  const BoardSummary &small = s.boards[0], &large = s.boards[1];
  EXPECT_EQ(small.radius, 18);
  EXPECT_EQ(small.cells, 1027);
  EXPECT_EQ(large.radius, 30);
  EXPECT_EQ(large.cells, 2791);
  ASSERT_EQ(small.windows.size(), 1u);
  ASSERT_EQ(large.windows.size(), 2u);

  // 1, 2, 4, 8: ranks 0.75, 1.5 and 2.25 of 0..3.
  const WindowSummary& a = small.windows[0];
  EXPECT_EQ(a.window, (StudyWindow{1, 3}));
  EXPECT_EQ(a.runs, 5u);
  EXPECT_EQ(a.byFate[kSettled], 4u);
  EXPECT_EQ(a.byFate[kNotSettled], 1u);
  EXPECT_EQ(a.settled, 4u);
  EXPECT_DOUBLE_EQ(a.lower, 1.75);
  EXPECT_DOUBLE_EQ(a.median, 3.0);
  EXPECT_DOUBLE_EQ(a.upper, 5.0);

  const WindowSummary& b = large.windows[0];
  EXPECT_EQ(b.window, (StudyWindow{1, 1}));
  EXPECT_EQ(b.runs, 2u);
  EXPECT_EQ(b.byFate[kSettled], 0u);
  EXPECT_EQ(b.byFate[kNotSettled], 2u);
  EXPECT_EQ(b.settled, 0u);

  // 1, 2, 10: ranks 0.5, 1 and 1.5 of 0..2.
  const WindowSummary& c = large.windows[1];
  EXPECT_EQ(c.window, (StudyWindow{2, 2}));
  EXPECT_EQ(c.byFate[kSettled], 3u);
  EXPECT_EQ(c.byFate[kNotSettled], 0u);
  EXPECT_DOUBLE_EQ(c.lower, 1.5);
  EXPECT_DOUBLE_EQ(c.median, 2.0);
  EXPECT_DOUBLE_EQ(c.upper, 6.0);
}

TEST(StudyFigure, SharesAndQuartilesOfAHandWorkedCsv) {
  std::vector<StudyRow> rows = Rows();
  ExpectHandWorked(SummarizeStudy(rows));
  // The rows of merged shards come in any order.
  std::reverse(rows.begin(), rows.end());
  ExpectHandWorked(SummarizeStudy(rows));
}

TEST(StudyFigure, FormatByExtension) {
  const struct {
    const char* path;
    std::optional<FigureFormat> format;
  } cases[] = {
      {"study.png", FigureFormat::Png}, {"study.svg", FigureFormat::Svg}, {"study.pdf", FigureFormat::Pdf},
      {"STUDY.PDF", FigureFormat::Pdf}, {"-", FigureFormat::Png},         {"a.b/study.svg", FigureFormat::Svg},
      {"study.gif", std::nullopt},      {"study", std::nullopt},          {"png", std::nullopt},
      {"study.", std::nullopt},         {"d.png/study", std::nullopt},    {"study.png.txt", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(FigureFormatOf(c.path), c.format) << c.path;
}

// The scale's ends and middle are fixed, whatever a sweep holds.
TEST(StudyFigure, FixedColourScale) {
  const Rgb low = ScaleColour(kScaleLowest), high = ScaleColour(kScaleHighest);
  EXPECT_NEAR(low.r, 0.267, 1e-9);
  EXPECT_NEAR(high.g, 0.906, 1e-9);
  const Rgb below = ScaleColour(kScaleLowest / 100), above = ScaleColour(kScaleHighest * 100);
  EXPECT_EQ(below.r, low.r);
  EXPECT_EQ(above.b, high.b);
  // Lighter as the time is longer: it reads in greyscale.
  double last = -1;
  for (double sweeps = kScaleLowest; sweeps <= kScaleHighest; sweeps *= 2) {
    const Rgb c = ScaleColour(sweeps);
    const double luma = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
    EXPECT_GT(luma, last) << sweeps;
    last = luma;
  }
}

TEST(StudyFigure, ClocksShareAColumnPastTheMost) {
  const std::pair<std::size_t, std::size_t> cases[] = {
      {1, 1},
      {kMostClockColumns, 1},
      {kMostClockColumns + 1, 2},
      {2 * kMostClockColumns, 2},
      {2 * kMostClockColumns + 1, 3},
      {1'000'000, 1250},
  };
  for (const auto& [clocks, per] : cases) {
    EXPECT_EQ(ClocksPerColumn(clocks), per) << clocks;
    EXPECT_LE((clocks + per - 1) / per, kMostClockColumns) << clocks;
  }
}

// The hand-worked rows two clocks to a column: [1, 3] on the small board
// has 1 and 4 sweeps in its first column (03:00, 04:00 open), 2 and 8 in the
// others; a column's median is of its settled runs alone.
TEST(StudyFigure, FoldedCellsCountTheirRunsByFate) {
  const std::vector<StudyRow> rows = Rows();
  const StudySummary s = SummarizeStudy(rows);
  const std::vector<std::vector<ClockCell>> cells = ClockCells(s.boards[0], rows, s.clocks, 2);
  ASSERT_EQ(cells.size(), 1u);
  ASSERT_EQ(cells[0].size(), 3u);  // 03:00 04:00 | 05:00 06:00 | 12:00
  const ClockCell &first = cells[0][0], &second = cells[0][1], &last = cells[0][2];
  EXPECT_EQ(first.runs, 2u);
  EXPECT_EQ(first.byFate[kSettled], 1u);
  EXPECT_EQ(first.byFate[kNotSettled], 1u);
  EXPECT_DOUBLE_EQ(first.median[kSettled], 4.0);
  EXPECT_EQ(second.byFate[kSettled], 2u);
  EXPECT_DOUBLE_EQ(second.median[kSettled], 5.0);
  EXPECT_EQ(last.runs, 1u);
  EXPECT_DOUBLE_EQ(last.median[kSettled], 1.0);
}

// More clocks than a PNG has pixels across once drew nothing, after the
// whole sweep: folded, every format draws them in a figure of a page's size.
TEST(StudyFigure, ClocksFigureOfAnyCountDraws) {
  std::vector<StudyRow> rows;
  for (std::uint64_t i = 0; i < 40'000; ++i) {
    StudyRow r;
    r.run.index = i;
    r.run.window = {2, 2};
    r.run.clock = {static_cast<int>(i / 3600 % 24), static_cast<int>(i / 60 % 60), static_cast<int>(i % 60),
                   static_cast<int>(i / 86400)};
    r.outcome.run = i;
    r.outcome.fate = static_cast<std::uint8_t>(i % 3 ? Fate::Died : Fate::Open);
    r.outcome.settledAt = i % 3 ? 1027 : 0;
    r.pollsMax = 3;
    rows.push_back(r);
  }
  for (const FigureFormat format : {FigureFormat::Png, FigureFormat::Svg, FigureFormat::Pdf}) {
    SCOPED_TRACE(static_cast<int>(format));
    std::string bytes, error;
    ASSERT_TRUE(DrawStudyFigure(rows, FigureKind::Clocks, format, bytes, error)) << error;
    EXPECT_LT(bytes.size(), 4u << 20);
    if (format != FigureFormat::Png) continue;
    const support::Image png = support::ReadPngBytes(bytes);
    ASSERT_TRUE(png.ok()) << png.error;
    EXPECT_LE(png.width, 2 * 1000);
  }
}

// A command's standard output and exit status.
std::pair<std::string, int> Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {"", -1};
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  return {out, pclose(pipe)};
}

class StudyFigureFiles : public testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir.file("study.csv")) << kCsv;
    const Finished r = RunQuolbrin({"study", "--plot-from", dir.file("study.csv"), "--plot", dir.file("w.svg"),
                                    "--plot-clocks", dir.file("c.pdf")});
    ASSERT_TRUE(r.exited && r.status == 0) << support::Describe(r);
    const Finished s = RunQuolbrin({"study", "--plot-from", dir.file("study.csv"), "--plot", dir.file("w.pdf"),
                                    "--plot-clocks", dir.file("c.svg")});
    ASSERT_TRUE(s.exited && s.status == 0) << support::Describe(s);
    const Finished p = RunQuolbrin({"study", "--plot-from", dir.file("study.csv"), "--plot", dir.file("w.png")});
    ASSERT_TRUE(p.exited && p.status == 0) << support::Describe(p);
  }
  TempDir dir;
};

// cairo's SVG draws its text as outlines, so the words are read from the
// PDF of the same figure.
TEST_F(StudyFigureFiles, SvgIsXmlAndThePdfHoldsTheWords) {
  for (const char* svg : {"w.svg", "c.svg"}) {
    const auto [out, status] = Shell("xmllint --xpath 'name(/*)' '" + dir.file(svg) + "' 2>&1");
    EXPECT_EQ(status, 0) << svg << ": " << out;
    EXPECT_EQ(out, "svg\n") << svg;
  }
  const struct {
    const char* pdf;
    std::vector<std::string> words;
  } figures[] = {
      {"w.pdf",
       {"Quolbrin study: the fate of runs and their time to settle, by rule window", "radius 18, 1027 cells",
        "radius 30, 2791 cells", "settled", "open at polls_max", "died", "cycling",
        "median and interquartile range of the runs that settled", "3 windows", "5 clocks", "10 runs",
        "--polls-max 10,000 to 30,000", "4/5: 3.00 (1.75–5.00)", "3/3: 2.00 (1.50–6.00)", "none settled", "0/2"}},
      {"c.pdf",
       {"Quolbrin study: each run by rule window and clock", "radius 18, 1027 cells", "radius 30, 2791 cells",
        "settled, coloured by its time", "open at polls_max", "03:00:00.00", "12:00:00.00"}},
  };
  for (const auto& f : figures) {
    const auto [text, status] = Shell("pdftotext -raw '" + dir.file(f.pdf) + "' - 2>&1");
    ASSERT_EQ(status, 0) << text;
    for (const std::string& word : f.words) EXPECT_NE(text.find(word), std::string::npos) << f.pdf << ": " << word;
  }
}

// A PDF that a reader opens: one page, and no date to make two drawings of
// one CSV differ.
TEST_F(StudyFigureFiles, PdfinfoReadsOnePageWithoutADate) {
  for (const char* pdf : {"w.pdf", "c.pdf"}) {
    const auto [info, status] = Shell("pdfinfo '" + dir.file(pdf) + "' 2>&1");
    EXPECT_EQ(status, 0) << info;
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    EXPECT_EQ(info.find("CreationDate"), std::string::npos) << info;
  }
}

bool Near(const support::Rgb& got, const Rgb& want) {
  return std::abs(got.r - want.r * 255) <= 3 && std::abs(got.g - want.g * 255) <= 3 &&
         std::abs(got.b - want.b * 255) <= 3;
}

// Spots of the windows' figure, in points of its layout at two pixels a
// point: the first board's panel at 20 points, the next 538 on, its rows
// from 126 points down, 15 each; in a panel the share bar from 44 points, 90
// wide, and the time axis from 158 points, 210 wide for 10^-1 to 10^4 sweeps.
TEST_F(StudyFigureFiles, PngSpots) {
  const support::Image png = support::ReadPng(dir.file("w.png"));
  ASSERT_TRUE(png.ok()) << png.error;
  EXPECT_EQ(png.width, 2 * 1090);
  const int rowMid0 = 2 * 126 + 15, rowMid1 = rowMid0 + 30;
  EXPECT_EQ(png.at(2, 2), support::kWhite);
  // Settled runs are solid grey: the first tenth of [1, 3], all of [2, 2].
  const support::Rgb settled{76, 76, 76};  // grey 0.30
  EXPECT_EQ(png.at(2 * (64 + 5), rowMid0), settled);
  EXPECT_EQ(png.at(2 * (558 + 44 + 45), rowMid1), settled);
  // [1, 1] on the large board never settled: hatched, white between grey.
  int white = 0, grey = 0;
  for (int x = 2 * (558 + 44 + 40); x < 2 * (558 + 44 + 50); ++x) {
    const support::Rgb c = png.at(x, rowMid0);
    white += c == support::kWhite;
    grey += c.r < 200 && c.r == c.g && c.g == c.b;
  }
  EXPECT_GT(white, 0);
  EXPECT_GT(grey, 0);
  // The median square of [1, 3] at 3 sweeps, in the scale's colour.
  const int x3 = static_cast<int>(std::lround(2 * (178 + (std::log10(3.0) + 1) / 5 * 210)));
  EXPECT_TRUE(Near(png.at(x3, rowMid0), ScaleColour(3.0))) << png.at(x3, rowMid0);
}

}  // namespace
