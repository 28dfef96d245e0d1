// The study CSV reader of --plot-from on arbitrary bytes, under the program's
// own limits: it never reads outside the text, refuses with one readable
// line that says where, and what it accepts is what a study can write: the
// rows written back read as the same rows, and the plot of them is drawn, at
// its size, in the time a plot takes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "host/study/study_csv.h"
#include "host/study/study_plot.h"
#include "script_text.h"
#include "services/observe/fate.h"

namespace {

bool SameRow(const StudyRow& a, const StudyRow& b) {
  const StudyOutcome &x = a.outcome, &y = b.outcome;
  bool same = a.run.index == b.run.index && a.run.radius == b.run.radius && a.run.window == b.run.window &&
              FormatClock(a.run.clock) == FormatClock(b.run.clock) && x.run == y.run && x.settled == y.settled &&
              x.settledAt == y.settledAt && x.polls == y.polls && x.live == y.live && x.fate == y.fate &&
              x.fateAt == y.fateAt && x.period == y.period && x.flickering == y.flickering;
  for (int k = 0; k < 6; ++k) same = same && x.colours[k] == y.colours[k];
  return same;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<StudyRow> rows;
  std::string error;
  if (!ParseStudyCsv(text, rows, error)) {
    FUZZ_CHECK(!error.empty(), "refused without a message");
    FUZZ_CHECK(fuzz::OneReadableLine(error), "error: %s", error.c_str());
    FUZZ_CHECK(error.rfind("line ", 0) == 0, "error without its line: %s", error.c_str());
    return 0;
  }
  FUZZ_CHECK(error.empty(), "accepted with the error '%s'", error.c_str());
  std::string written = StudyCsvHeader();
  for (const StudyRow& r : rows) {
    const StudyOutcome& o = r.outcome;
    FUZZ_CHECK(o.live <= BoardCells(r.run.radius) && (!o.settled || o.settledAt >= 1));
    // A known fate holds from a poll of the run; a cycle was seen through once.
    const auto fate = static_cast<Fate>(o.fate);
    FUZZ_CHECK(fate == Fate::Open ? o.fateAt == 0 : o.fateAt >= 1 && o.fateAt <= o.polls);
    FUZZ_CHECK(fate != Fate::Cycling || (o.period >= 1 && o.fateAt + o.period <= o.polls));
    FUZZ_CHECK(fate != Fate::Died || o.live == 0);
    written += StudyCsvRow(r.run, r.outcome);
  }
  std::vector<StudyRow> again;
  FUZZ_CHECK(ParseStudyCsv(written, again, error), "written back, refused: %s\n%s", error.c_str(), written.c_str());
  FUZZ_CHECK(again.size() == rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) FUZZ_CHECK(SameRow(rows[i], again[i]), "row %zu written back", i);

  const Picture picture = DrawStudyPlot(rows);
  FUZZ_CHECK(picture.width > 0 && picture.height > 0 &&
             picture.rgb.size() == static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
  return 0;
}
