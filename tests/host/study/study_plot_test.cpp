// The study's picture summarises each window by its median run: with the
// other runs beside it, the picture is the one that the median runs give
// alone. Medians of an even count are the lower middle value, and a run
// that never settled counts as longer than any.
#include "host/study/study_plot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::uint64_t kNever = 0;

StudyRow Row(int radius, int low, int high, std::uint64_t settledAt, std::int32_t live) {
  StudyRow row;
  row.run.radius = radius;
  row.run.window = StudyWindow{low, high};
  row.outcome.settled = settledAt != kNever;
  row.outcome.settledAt = settledAt;
  row.outcome.polls = settledAt != kNever ? settledAt : 1000000;
  row.outcome.live = live;
  return row;
}

struct MedianCase {
  const char* what;
  std::vector<StudyRow> rows;
  std::vector<StudyRow> medians;  // the rows whose picture it is
};

const StudyRow kEarly = Row(18, 2, 4, 1000, 100), kMiddle = Row(18, 2, 4, 20000, 400),
               kLate = Row(18, 2, 4, 300000, 800), kLatest = Row(18, 2, 4, 900000, 1000);

const std::vector<MedianCase> kMedianCases = {
    {"two runs: the lower", {kLate, kEarly}, {kEarly}},
    {"three runs: the middle", {kLate, kEarly, kMiddle}, {kMiddle}},
    {"four runs: the lower middle", {kLatest, kEarly, kLate, kMiddle}, {kMiddle}},
    {"never settled is longer than any", {Row(18, 2, 4, kNever, 900), kEarly}, {kEarly}},
    {"two never settled of four", {Row(18, 2, 4, kNever, 900), kLate, Row(18, 2, 4, kNever, 1000), kEarly}, {kLate}},
    {"the lower median run died out", {Row(18, 2, 4, 900, 0), kMiddle}, {Row(18, 2, 4, 900, 0)}},
    {"each window its own runs",
     {kEarly, Row(30, 2, 4, 5000, 2000), Row(18, 1, 6, 4000, 300), kLate, Row(30, 2, 4, 70000, 2500)},
     {kEarly, Row(30, 2, 4, 5000, 2000), Row(18, 1, 6, 4000, 300)}},
};

bool SamePicture(const Picture& a, const Picture& b) {
  return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

TEST(StudyPlot, EachWindowShowsItsMedianRun) {
  for (const MedianCase& c : kMedianCases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(SamePicture(DrawStudyPlot(c.rows), DrawStudyPlot(c.medians)));
  }
}

// Otherwise the case above could not tell one run from another.
TEST(StudyPlot, TheRunsOfTheCasesShowDifferently) {
  const std::vector<StudyRow> runs = {
      kEarly, kMiddle, kLate, kLatest, Row(18, 2, 4, kNever, 900), Row(18, 2, 4, 900, 0)};
  for (std::size_t i = 0; i < runs.size(); ++i)
    for (std::size_t j = i + 1; j < runs.size(); ++j) {
      SCOPED_TRACE(testing::Message() << i << " and " << j);
      EXPECT_FALSE(SamePicture(DrawStudyPlot({runs[i]}), DrawStudyPlot({runs[j]})));
    }
}

}  // namespace
