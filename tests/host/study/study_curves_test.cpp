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
  for (std::uint64_t s = 1; s <= UINT64_MAX / 1027; s = NextCurveSweeps(s)) ++count;
  EXPECT_LE(count, kMostCurvePoints);
}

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
  std::ifstream in(dir.file("curves.csv"));
  std::string header;
  std::getline(in, header);
  EXPECT_EQ(header + "\n", CurvesCsvHeader());
  std::map<std::string, std::vector<std::vector<std::string>>> byRun;
  for (std::size_t i = 1; i < curves.size(); ++i) byRun[curves[i][0]].push_back(curves[i]);
  for (std::size_t r = 1; r < study.size(); ++r) {
    const std::vector<std::string>& row = study[r];  // run,radius,low,high,clock,keys,...,polls (8)
    SCOPED_TRACE("run " + row[0] + ", fate " + row[16] + ", polls " + row[8]);
    const std::uint64_t polls = std::stoull(row[8]);
    const std::string trace = dir.file("trace" + row[0] + ".csv");
    const Finished single = RunQuolbrin({"--headless", "--clock", row[4], "--keys", row[5], "--polls", row[8],
                                         "--trace", trace, "--trace-every", "1027"});
    ASSERT_TRUE(single.exited && single.status == 0) << support::Describe(single);
    std::map<std::string, std::vector<std::string>> tracedAt;  // polls,low,high,live,colour1..6
    for (const auto& t : Csv(trace)) tracedAt[t[0]] = t;
    // Every point up to the run's end, and none past it.
    std::vector<std::uint64_t> want;
    for (std::uint64_t s = 1; s * 1027 <= polls; s = NextCurveSweeps(s)) want.push_back(s);
    const auto& rows = byRun[row[0]];
    ASSERT_EQ(rows.size(), want.size());
    EXPECT_FALSE(rows.empty());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i][1], std::to_string(want[i]));
      EXPECT_EQ(rows[i][2], std::to_string(want[i] * 1027));
      ASSERT_TRUE(tracedAt.count(rows[i][2])) << rows[i][2];
      const std::vector<std::string>& t = tracedAt[rows[i][2]];
      for (int k = 0; k < 7; ++k) EXPECT_EQ(rows[i][3 + k], t[3 + k]) << "at " << rows[i][2] << ", field " << k;
    }
  }
}

}  // namespace
