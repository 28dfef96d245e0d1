// The study's figures as a journal prints them: their size read back by
// pdfinfo, their smallest text by pdftotext -bbox, the fates told apart at
// pixels of the PNG, the caption in the files' metadata; and the shares'
// intervals and the summary table worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "host/study/figure_layout.h"
#include "host/study/figure_size.h"
#include "host/study/share_interval.h"
#include "host/study/study_csv.h"
#include "host/study/study_plot.h"
#include "host/study/summary_table.h"
#include "support/png_reader.h"
#include "support/quolbrin.h"
#include "support/run_expectations.h"

namespace {

using support::Finished;
using support::RunQuolbrin;
using support::TempDir;

TEST(StudyPrint, WilsonIntervalsOfWorkedShares) {
  const struct {
    std::size_t k, n;
    double low, high;
  } cases[] = {
      {0, 10, 0.0000, 0.2775},
      {1, 10, 0.0179, 0.4042},
      {8, 10, 0.4902, 0.9433},
      {10, 10, 0.7225, 1.0000},
  };
  for (const auto& c : cases) {
    const Share s = WilsonShare(c.k, c.n);
    EXPECT_DOUBLE_EQ(s.share, static_cast<double>(c.k) / static_cast<double>(c.n)) << c.k;
    EXPECT_NEAR(s.low, c.low, 5e-5) << c.k << "/" << c.n;
    EXPECT_NEAR(s.high, c.high, 5e-5) << c.k << "/" << c.n;
  }
  // The ends that the share is at are exact, and no runs are no share.
  EXPECT_EQ(WilsonShare(0, 7).low, 0.0);
  EXPECT_EQ(WilsonShare(7, 7).high, 1.0);
  EXPECT_EQ(WilsonShare(0, 0).high, 0.0);
}

TEST(StudyPrint, SizesOfThePlotSizeOption) {
  const struct {
    const char* text;
    double widthMm, heightMm;  // 0: none given
  } good[] = {
      {"column", 89, 0}, {"page", 183, 0},      {"120x80", 120, 80},         {"120×80", 120, 80},
      {"50x30", 50, 30}, {"500x500", 500, 500}, {"88.5x40.25", 88.5, 40.25},
  };
  for (const auto& g : good) {
    FigureSize size;
    EXPECT_EQ(ParseFigureSize(g.text, size), "") << g.text;
    EXPECT_NEAR(size.width, g.widthMm * 72 / 25.4, 1e-9) << g.text;
    EXPECT_NEAR(size.height, g.heightMm * 72 / 25.4, 1e-9) << g.text;
  }
  for (const char* bad : {"0x0", "0×0", "1e9x1", "49.9x30", "50x29.9", "501x100", "100x501", "x", "100x", "100", "Page",
                          "100X80", "-100x80", "100x80x2", "100×80×", ""}) {
    FigureSize size;
    EXPECT_NE(ParseFigureSize(bad, size), "") << bad;
  }
  EXPECT_EQ(PixelsAt300Dpi(89 * 72 / 25.4), 1051);   // 1051.18
  EXPECT_EQ(PixelsAt300Dpi(183 * 72 / 25.4), 2161);  // 2161.42
}

// radius 18 [1, 2]: died at 1 sweep, settled at 2 and 4, two cycling
// (periods 100 and 300 polls), one open; [2, 2]: one died at 3 sweeps.
const std::string kCsv =
    std::string(StudyCsvHeader()) +
    "0,18,1,2,01:00:00.00,\"1\",1,1027,1027,0,0,0,0,0,0,0,died,1027,,,1027,1.00,10000\n"
    "1,18,1,2,02:00:00.00,\"1\",1,2054,2054,3,3,0,0,0,0,0,settled,2054,,,1027,2.00,10000\n"
    "2,18,1,2,03:00:00.00,\"1\",1,4108,4108,3,3,0,0,0,0,0,settled,4108,,,1027,4.00,10000\n"
    "3,18,1,2,04:00:00.00,\"1\",0,,10000,2,2,0,0,0,0,0,cycling,5000,100,2,1027,,10000\n"
    "4,18,1,2,05:00:00.00,\"1\",0,,10000,2,2,0,0,0,0,0,cycling,6000,300,2,1027,,10000\n"
    "5,18,1,2,06:00:00.00,\"1\",0,,10000,1,1,0,0,0,0,0,open,,,,1027,,10000\n"
    "6,18,2,2,01:00:00.00,\"1,down,right\",1,3081,3081,0,0,0,0,0,0,0,died,3081,,,1027,3.00,10000\n";

// By hand: shares of 6 runs are 1/6 = 0.1667 and 2/6 = 0.3333, with the
// Wilson intervals of 1 of 6 (0.0301 to 0.5635) and 2 of 6 (0.0968 to
// 0.7000), 0 of 6 running to 0.3903; the ended times 1, 2, 4 have their
// quartiles at ranks 0.5, 1, 1.5: 1.5, 2, 3; the periods' median is 200.
// [2, 2] has 1 run: 1 of 1 from 0.2065, 0 of 1 to 0.7935.
const char* const kSummary =
    "radius,cells,low,high,runs,died,died_share,died_low,died_high,settled,settled_share,settled_low,settled_high,"
    "cycling,cycling_share,cycling_low,cycling_high,open,open_share,open_low,open_high,ended,end_q1,end_median,"
    "end_q3,period_median\n"
    "18,1027,1,2,6,1,0.1667,0.0301,0.5635,2,0.3333,0.0968,0.7000,2,0.3333,0.0968,0.7000,1,0.1667,0.0301,0.5635,3,"
    "1.5000,2.0000,3.0000,200.0\n"
    "18,1027,2,2,1,1,1.0000,0.2065,1.0000,0,0.0000,0.0000,0.7935,0,0.0000,0.0000,0.7935,0,0.0000,0.0000,0.7935,1,"
    "3.0000,3.0000,3.0000,\n";

std::vector<StudyRow> Rows(const std::string& csv = kCsv) {
  std::vector<StudyRow> rows;
  std::string error;
  EXPECT_TRUE(ParseStudyCsv(csv, rows, error)) << error;
  return rows;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::pair<std::string, int> Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {"", -1};
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  return {out, pclose(pipe)};
}

TEST(StudyPrint, SummaryOfAHandWorkedCsv) {
  EXPECT_EQ(SummaryCsv(SummarizeStudy(Rows())), kSummary);
  // The same from --plot-from, with no figure asked for.
  TempDir dir;
  std::ofstream(dir.file("study.csv")) << kCsv;
  const Finished r = RunQuolbrin({"study", "--plot-from", dir.file("study.csv"), "--summary", dir.file("s.csv")});
  ASSERT_TRUE(r.exited && r.status == 0) << support::Describe(r);
  EXPECT_EQ(Slurp(dir.file("s.csv")), kSummary);
}

// A sweep's CSV of every run open, 2 boards x 21 windows x `clocks` clocks:
// the shape of the default sweep.
std::string OpenSweep(int clocks) {
  std::string csv = StudyCsvHeader();
  int run = 0;
  for (const int radius : {18, 30})
    for (int low = 1; low <= 6; ++low)
      for (int high = low; high <= 6; ++high)
        for (int c = 0; c < clocks; ++c)
          csv += std::to_string(run++) + "," + std::to_string(radius) + "," + std::to_string(low) + "," +
                 std::to_string(high) + ",00:" + (c < 10 ? "0" : "") + std::to_string(c) +
                 ":00.00,\"1\",0,,100,1,1,0,0,0,0,0,open,,,," + std::to_string(3 * radius * radius + 3 * radius + 1) +
                 ",,100\n";
  return csv;
}

class StudyPrintFiles : public testing::Test {
 protected:
  // The figure of `rows` drawn into dir/name; its path.
  std::string Draw(const std::vector<StudyRow>& rows, FigureKind kind, const std::string& name, FigureSize size,
                   bool bare = false) {
    std::string bytes, error;
    EXPECT_TRUE(DrawStudyFigure(rows, kind, *FigureFormatOf(name), FigureStyle{size, bare}, bytes, error)) << error;
    std::ofstream(dir.file(name), std::ios::binary) << bytes;
    return dir.file(name);
  }
  // pdfinfo's page size, in millimetres.
  std::pair<double, double> PageMm(const std::string& pdf) {
    const auto [info, status] = Shell("pdfinfo '" + pdf + "' 2>&1");
    EXPECT_EQ(status, 0) << info;
    const std::size_t at = info.find("Page size:");
    double w = 0, h = 0;
    if (at == std::string::npos || std::sscanf(info.c_str() + at, "Page size: %lf x %lf pts", &w, &h) != 2) {
      ADD_FAILURE() << info;
      return {0, 0};
    }
    return {w * 25.4 / 72, h * 25.4 / 72};
  }
  TempDir dir;
};

TEST_F(StudyPrintFiles, PdfWidthsAndHeights) {
  const std::vector<StudyRow> small = Rows(), sweep = Rows(OpenSweep(10));
  FigureSize given;
  ASSERT_EQ(ParseFigureSize("120x400", given), "");
  for (const FigureKind kind : {FigureKind::Windows, FigureKind::Clocks, FigureKind::Curves}) {
    SCOPED_TRACE(static_cast<int>(kind));
    const auto column = PageMm(Draw(small, kind, "column.pdf", {kColumnMm * kPointsPerMm, 0}));
    const auto page = PageMm(Draw(small, kind, "page.pdf", PageSize()));
    const auto full = PageMm(Draw(sweep, kind, "sweep.pdf", PageSize()));
    const auto fixed = PageMm(Draw(sweep, kind, "given.pdf", given));
    EXPECT_NEAR(column.first, 89, 0.5);
    EXPECT_NEAR(page.first, 183, 0.5);
    EXPECT_NEAR(full.first, 183, 0.5);
    EXPECT_NEAR(fixed.first, 120, 0.5);
    EXPECT_NEAR(fixed.second, 400, 0.5);
    // The height follows the windows and boards drawn.
    EXPECT_LT(page.second, full.second);
    EXPECT_LT(page.second, 183);
  }
  // Too short for the default sweep's 42 rows: refused, not squeezed.
  FigureSize tooShort;
  ASSERT_EQ(ParseFigureSize("183x30", tooShort), "");
  std::string bytes, error;
  EXPECT_FALSE(DrawStudyFigure(sweep, FigureKind::Windows, FigureFormat::Pdf, {tooShort, false}, bytes, error));
  EXPECT_NE(error.find("needs at least"), std::string::npos) << error;
}

// The PNG is the PDF's page at 300 dpi, to the nearest pixel.
TEST_F(StudyPrintFiles, PngAt300Dpi) {
  const std::vector<StudyRow> rows = Rows();
  for (const FigureSize size : {FigureSize{kColumnMm * kPointsPerMm, 0}, PageSize(), FigureSize{200, 300}}) {
    const auto mm = PageMm(Draw(rows, FigureKind::Windows, "f.pdf", size));
    const support::Image png = support::ReadPng(Draw(rows, FigureKind::Windows, "f.png", size));
    ASSERT_TRUE(png.ok()) << png.error;
    EXPECT_EQ(png.width, std::lround(size.width / 72 * 300));
    EXPECT_NEAR(png.height, mm.second / 25.4 * 300, 0.6);
  }
}

// pdftotext's box of a word is its font's ascent and descent: 1.163 em in
// DejaVu Sans, so a word of 6 points is 6.98 points high.
TEST_F(StudyPrintFiles, NoWordUnderSixPoints) {
  const std::vector<StudyRow> small = Rows(), sweep = Rows(OpenSweep(10)), many = Rows(OpenSweep(60));
  const double least = 6 * 1.163 - 0.01;
  // The least width as tall as it needs, which no WxH within the limits
  // gives the curves of 42 windows.
  for (const char* sizeText : {"column", "page", "50", "500x500"}) {
    FigureSize size{50 * kPointsPerMm, 0};
    if (std::string(sizeText) != "50") {
      ASSERT_EQ(ParseFigureSize(sizeText, size), "");
    }
    for (const auto* rows : {&small, &sweep, &many})
      for (const FigureKind kind : {FigureKind::Windows, FigureKind::Clocks, FigureKind::Curves}) {
        SCOPED_TRACE(std::string(sizeText) + " kind " + std::to_string(static_cast<int>(kind)) + " rows " +
                     std::to_string(rows->size()));
        const std::string pdf = Draw(*rows, kind, "f.pdf", size);
        const auto [words, status] = Shell("pdftotext -bbox '" + pdf + "' - 2>&1");
        ASSERT_EQ(status, 0) << words;
        // <word xMin="…" yMin="…" xMax="…" yMax="…">text</word>
        int seen = 0;
        for (std::size_t at = words.find("<word "); at != std::string::npos; at = words.find("<word ", at + 1)) {
          double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
          ASSERT_EQ(std::sscanf(words.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &x0,
                                &y0, &x1, &y1),
                    4)
              << words.substr(at, 80);
          ++seen;
          const std::size_t text = words.find('>', at) + 1;
          EXPECT_GE(y1 - y0, least) << words.substr(text, words.find('<', text) - text);
        }
        EXPECT_GT(seen, 20);
      }
  }
}

// Two runs of one window that ended at the same time, so in the same
// colour: the one that died is struck with white, the settled one plain.
TEST_F(StudyPrintFiles, DiedAndSettledCellsDifferInThePng) {
  const std::vector<StudyRow> rows =
      Rows(std::string(StudyCsvHeader()) +
           "0,18,2,2,01:00:00.00,\"1\",1,2054,2054,0,0,0,0,0,0,0,died,2054,,,1027,2.00,10000\n"
           "1,18,2,2,02:00:00.00,\"1\",1,2054,2054,3,3,0,0,0,0,0,settled,2054,,,1027,2.00,10000\n");
  const FigureSize column{kColumnMm * kPointsPerMm, 0};
  const support::Image png = support::ReadPng(Draw(rows, FigureKind::Clocks, "c.png", column, true));
  ASSERT_TRUE(png.ok()) << png.error;
  const double scale = png.width / column.width;
  const ClocksGrid grid;  // two clocks: 18-point cells, named
  const double top = kFigureMargin + ClocksHead(grid), left = kFigureMargin + kLabelW;
  // The colours inside a cell, its edges left out.
  const auto inside = [&](int cell) {
    std::vector<support::Rgb> seen;
    const double x0 = left + cell * grid.cellW;
    for (int y = static_cast<int>((top + 2) * scale); y < static_cast<int>((top + grid.rowH - 2) * scale); ++y)
      for (int x = static_cast<int>((x0 + 2) * scale); x < static_cast<int>((x0 + grid.cellW - 2) * scale); ++x)
        seen.push_back(png.at(x, y));
    return seen;
  };
  const support::Rgb colour =
      png.at(static_cast<int>((left + 1.5 * grid.cellW) * scale), static_cast<int>((top + grid.rowH / 2) * scale));
  EXPECT_LT(std::abs(colour.r - std::lround(ScaleColour(2).r * 255)), 4) << colour;
  const std::vector<support::Rgb> died = inside(0), settled = inside(1);
  ASSERT_FALSE(died.empty());
  int white = 0, sameAsSettled = 0;
  for (const support::Rgb& c : died) {
    white += c == support::kWhite;
    sameAsSettled += c == colour;
  }
  EXPECT_GT(white, static_cast<int>(died.size()) / 20);
  EXPECT_GT(sameAsSettled, static_cast<int>(died.size()) / 3);
  for (const support::Rgb& c : settled) ASSERT_EQ(c, colour);
}

// The caption is the file's own: the PDF's Subject, the SVG's <desc>, the
// text of --plot-caption; a bare figure draws no title and no caption.
TEST_F(StudyPrintFiles, BareFigureAndTheCaptionInTheMetadata) {
  std::ofstream(dir.file("study.csv")) << kCsv;
  const Finished r =
      RunQuolbrin({"study", "--plot-from", dir.file("study.csv"), "--plot-bare", "--plot", dir.file("bare.pdf"),
                   "--plot-clocks", dir.file("clocks.svg"), "--plot-caption", dir.file("caption.txt")});
  ASSERT_TRUE(r.exited && r.status == 0) << support::Describe(r);
  const Finished full = RunQuolbrin({"study", "--plot-from", dir.file("study.csv"), "--plot", dir.file("full.pdf")});
  ASSERT_TRUE(full.exited && full.status == 0) << support::Describe(full);
  const StudySummary s = SummarizeStudy(Rows());
  const std::string windows = FigureCaption(s, FigureKind::Windows), clocks = FigureCaption(s, FigureKind::Clocks);
  EXPECT_EQ(Slurp(dir.file("caption.txt")), windows + "\n\n" + clocks + "\n");

  const auto [bare, bareStatus] = Shell("pdftotext -raw '" + dir.file("bare.pdf") + "' - 2>&1");
  const auto [drawn, drawnStatus] = Shell("pdftotext -raw '" + dir.file("full.pdf") + "' - 2>&1");
  ASSERT_EQ(bareStatus | drawnStatus, 0) << bare << drawn;
  for (const char* title : {"Quolbrin study", "Bars:", "7 runs"}) {
    EXPECT_EQ(bare.find(title), std::string::npos) << title;
    EXPECT_NE(drawn.find(title), std::string::npos) << title;
  }
  EXPECT_NE(bare.find("radius 18, 1027 cells"), std::string::npos) << bare;
  for (const char* pdf : {"bare.pdf", "full.pdf"}) {
    const auto [subject, status] = Shell("pdfinfo '" + dir.file(pdf) + "' | sed -n 's/^Subject: *//p'");
    EXPECT_EQ(subject, windows + "\n") << pdf;
  }
  const auto [desc, status] = Shell("xmllint --xpath 'string(/*[local-name()=\"svg\"]/*[local-name()=\"desc\"])' '" +
                                    dir.file("clocks.svg") + "' 2>&1");
  EXPECT_EQ(status, 0) << desc;
  EXPECT_EQ(desc, clocks + "\n");
}

}  // namespace
