// The study's curves: the points they count at, and each run's rows against
// the same run's own --trace.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "host/study/curves_csv.h"
#include "host/study/study_run.h"
#include "support/quolbrin.h"
#include "support/run_expectations.h"

namespace {

using support::Finished;
using support::RunQuolbrin;
using support::TempDir;

TEST(StudyCurves, PointsEverySweepToTenThenOneTwoFive) {
  std::vector<std::uint64_t> points{1};
  while (points.size() < 20) points.push_back(NextCurveSweeps(points.back()));
  EXPECT_EQ(points, (std::vector<std::uint64_t>{1,  2,  3,   4,   5,   6,    7,    8,    9,     10,
                                                20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000}));
  // To the end of the polls' range on the small board, within the points a
  // curve holds.
  std::size_t count = 1;
  // Dividing by 1027 keeps s * 1027 within 64 bits. count starts at 1 and grows for each point in
  // range, so it ends one above their number, and the limit is met with one to spare.
  for (std::uint64_t s = 1; s <= UINT64_MAX / 1027; s = NextCurveSweeps(s)) ++count;
  EXPECT_LE(count, kMostCurvePoints);
}

// A quote switches quoting on or off and is dropped, so a comma inside quotes stays in its field:
// "1,down",0 gives 1,down and 0. A "\r" is kept, and a file that cannot be opened gives no rows.
std::vector<std::vector<std::string>> Csv(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (const char c : line) {
      if (c == '"')
        quoted = !quoted;
      else if (c == ',' && !quoted)
        fields.emplace_back();
      else
        fields.back() += c;
    }
    rows.push_back(fields);
  }
  return rows;
}

// Four runs of one sweep: two that settle, one cut at --polls-max and one
// that dies; each row of a run is its --trace row at the same polls, and it
// has a row at every point up to its end and none past it.
TEST(StudyCurves, RowsAreTheRunsOwnTraceAtTheirPolls) {
  TempDir dir;
  const Finished sweep =
      RunQuolbrin({"study", "--quiet", "--jobs", "2", "--radius", "18", "--windows", "1-2,1-3,1-4,2-2", "--clocks", "1",
                   "--polls-max", "60000", "--out", dir.file("study.csv"), "--curves", dir.file("curves.csv")});
  ASSERT_TRUE(sweep.exited && sweep.status == 0) << support::Describe(sweep);
  const auto study = Csv(dir.file("study.csv")), curves = Csv(dir.file("curves.csv"));
  ASSERT_EQ(study.size(), 5u);
  ASSERT_FALSE(curves.empty());
  // The header is read again as a raw line since Csv has already split it; getline drops the "\n",
  // which is put back to compare.
  std::ifstream in(dir.file("curves.csv"));
  std::string header;
  std::getline(in, header);
  EXPECT_EQ(header + "\n", CurvesCsvHeader());
  // Grouping by run lets the rows of different runs stand in any order in the file. Within a run
  // the file's order is kept, and it must be that of the points.
  std::map<std::string, std::vector<std::vector<std::string>>> byRun;
  for (std::size_t i = 1; i < curves.size(); ++i) byRun[curves[i][0]].push_back(curves[i]);
  for (std::size_t r = 1; r < study.size(); ++r) {
    const std::vector<std::string>& row = study[r];  // run,radius,low,high,clock,keys,...,polls (8)
    SCOPED_TRACE("run " + row[0] + ", fate " + row[16] + ", polls " + row[8]);
    const std::uint64_t polls = std::stoull(row[8]);
    const std::string trace = dir.file("trace" + row[0] + ".csv");
    // The run is replayed alone from its clock and keys for exactly the polls it took. A sweep of
    // this board is 1027 polls, so tracing at that step gives a row wherever the curve can have a
    // point.
    const Finished single = RunQuolbrin({"--headless", "--clock", row[4], "--keys", row[5], "--polls", row[8],
                                         "--trace", trace, "--trace-every", "1027"});
    ASSERT_TRUE(single.exited && single.status == 0) << support::Describe(single);
    std::map<std::string, std::vector<std::string>> tracedAt;  // polls,low,high,live,colour1..6
    for (const auto& t : Csv(trace)) tracedAt[t[0]] = t;
    // Every point up to the run's end, and none past it.
    std::vector<std::uint64_t> want;
    // With 60000 polls the points are 1 to 10, 20 and 50, twelve in all: 50 * 1027 = 51350 fits,
    // 100 * 1027 = 102700 does not.
    for (std::uint64_t s = 1; s * 1027 <= polls; s = NextCurveSweeps(s)) want.push_back(s);
    const auto& rows = byRun[row[0]];
    ASSERT_EQ(rows.size(), want.size());
    // Without this a run too short for one sweep would pass with nothing compared.
    EXPECT_FALSE(rows.empty());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i][1], std::to_string(want[i]));
      EXPECT_EQ(rows[i][2], std::to_string(want[i] * 1027));
      // Checked first because operator[] would insert an empty row for missing polls, and the loop
      // below would read past its end.
      ASSERT_TRUE(tracedAt.count(rows[i][2])) << rows[i][2];
      const std::vector<std::string>& t = tracedAt[rows[i][2]];
      // Fields 3 to 9 are live and the six colours in both files: run, sweeps and polls come
      // before them in the curves, polls, low and high in the trace.
      for (int k = 0; k < 7; ++k) EXPECT_EQ(rows[i][3 + k], t[3 + k]) << "at " << rows[i][2] << ", field " << k;
    }
  }
}

}  // namespace

namespace {

std::string Slurp(const std::string& path) {
  // Binary mode keeps each byte as it is, which comparing png and pdf files needs.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines of `text` after its header.
std::vector<std::string> Body(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Two shards' CSVs and curves merged, shard 2's rows first: the figure is
// the whole sweep's, byte for byte, in every format.
TEST(StudyCurves, MergedShardsDrawTheWholeSweepsFigure) {
  TempDir dir;
  const std::vector<std::string> sweep = {"study",     "--quiet",     "--jobs",   "2", "--radius",    "18",
                                          "--windows", "1-2,1-3,2-2", "--clocks", "3", "--polls-max", "40000"};
  for (const char* format : {"png", "svg", "pdf"}) {
    std::vector<std::string> whole = sweep;
    for (const std::string& a : {std::string("--out"), dir.file("whole.csv"), std::string("--plot-curves"),
                                 dir.file(std::string("whole.") + format)})
      whole.push_back(a);
    const Finished w = RunQuolbrin(whole);
    ASSERT_TRUE(w.exited && w.status == 0) << support::Describe(w);
  }
  std::string study = StudyCsvHeader(), curves = CurvesCsvHeader();
  // Both shards write the same s.csv and c.csv, so the rows of one are copied into study and
  // curves before the next overwrites them. Body leaves out the shard's header, as the merged text
  // already starts with one.
  for (const char* shard : {"2/2", "1/2"}) {
    std::vector<std::string> part = sweep;
    for (const std::string& a : {std::string("--shard"), std::string(shard), std::string("--out"), dir.file("s.csv"),
                                 std::string("--curves"), dir.file("c.csv")})
      part.push_back(a);
    const Finished p = RunQuolbrin(part);
    ASSERT_TRUE(p.exited && p.status == 0) << support::Describe(p);
    for (const std::string& line : Body(Slurp(dir.file("s.csv")))) study += line + "\n";
    for (const std::string& line : Body(Slurp(dir.file("c.csv")))) curves += line + "\n";
  }
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // program reads it.
  std::ofstream(dir.file("study.csv")) << study;
  std::ofstream(dir.file("curves.csv")) << curves;
  for (const char* format : {"png", "svg", "pdf"}) {
    const std::string merged = dir.file(std::string("merged.") + format);
    const Finished m = RunQuolbrin({"study", "--plot-from", dir.file("study.csv"), "--curves-from",
                                    dir.file("curves.csv"), "--plot-curves", merged});
    ASSERT_TRUE(m.exited && m.status == 0) << support::Describe(m);
    // Equal bytes mean that a figure may hold nothing that differs between two drawings of the
    // same data, such as a file name.
    EXPECT_EQ(Slurp(merged), Slurp(dir.file(std::string("whole.") + format))) << format;
  }
  // A row missing from the middle of a run's curve: the run is named, exit 2.
  const std::size_t at = curves.find("\n0,2,");
  ASSERT_NE(at, std::string::npos);
  // Here at is the line end before run 0's row at 2 sweeps. The first part keeps that line end and
  // the second starts after the row's own, so the row goes without leaving a blank line.
  std::ofstream(dir.file("gap.csv")) << curves.substr(0, at + 1) + curves.substr(curves.find('\n', at + 1) + 1);
  const Finished gap = RunQuolbrin({"study", "--plot-from", dir.file("study.csv"), "--curves-from", dir.file("gap.csv"),
                                    "--plot-curves", dir.file("gap.png")});
  ASSERT_TRUE(gap.exited) << support::Describe(gap);
  EXPECT_EQ(gap.status, 2);
  EXPECT_NE(gap.err.find("run 0 (radius 18, window [1, 2]) has no row of the curves at 2 sweeps"), std::string::npos)
      << gap.err;
  EXPECT_FALSE(std::ifstream(dir.file("gap.png")).good());
}

TEST(StudyCurves, CurvesCsvThatNoStudyWrites) {
  const std::string header = CurvesCsvHeader();
  // Fields are counted from 1 in the messages, so field 4 is live. 11 sweeps is no point because
  // 20 follows 10.
  const struct {
    std::string text;
    const char* error;
  } cases[] = {
      {"", "line 1: not the header"},
      {"run,sweeps\n", "line 1: not the header"},
      {header + "0,1,1027,3,1,2,0,0,0,0,0\n", "line 2: not a row of curves: more than 10 fields"},
      {header + "0,1,1027,3,1,2,0,0,0\n", "line 2: not a row of curves: 9 fields"},
      {header + "0,11,1027,3,1,2,0,0,0,0\n", "line 2: sweeps is not a point"},
      {header + "0,1,1027,4,1,2,0,0,0,0\n", "line 2: colour1 to colour6 add up to 3, not to live 4"},
      {header + "0,1,1027,-3,1,2,0,0,0,0\n", "line 2: field 4 is not a whole number"},
      {header + "0,1,1027,3,1,2,0,0,0,0\n0,1,1027,3,1,2,0,0,0,0\n", "line 3: run 0 at 1 sweeps again"},
  };
  for (const auto& c : cases) {
    CurveRows rows;
    std::string error;
    EXPECT_FALSE(ParseCurvesCsv(c.text, rows, error)) << c.text;
    // A search by rfind from position 0 can match at the start alone, so this asks whether the
    // message begins with the expected text.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
  CurveRows rows;
  std::string error;
  // The later point, 2 * 1027 = 2054 polls, comes first and ends in CRLF, so one text covers both
  // the line end and the sorting.
  EXPECT_TRUE(ParseCurvesCsv(header + "0,2,2054,3,1,2,0,0,0,0\r\n0,1,1027,0,0,0,0,0,0,0\n", rows, error)) << error;
  ASSERT_EQ(rows[0].size(), 2u);
  EXPECT_EQ(rows[0][0].sweeps, 1u);  // in order of sweeps, whatever the file's
}

}  // namespace
