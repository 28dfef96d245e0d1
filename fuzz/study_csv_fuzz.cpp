// The study CSV reader of --plot-from on arbitrary bytes, under the program's
// own limits: it never reads outside the text, refuses with one readable
// line that says where, and what it accepts is what a study can write: the
// rows written back read as the same rows, and the figures' numbers of them
// count every run once, their quartiles in order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "host/study/study_csv.h"
#include "host/study/study_summary.h"
#include "script_text.h"
#include "services/keys/key_record.h"
#include "services/observe/fate.h"

namespace {

bool SameRow(const StudyRow& a, const StudyRow& b) {
  const StudyOutcome &x = a.outcome, &y = b.outcome;
  bool same = a.run.index == b.run.index && a.run.radius == b.run.radius && a.run.window == b.run.window &&
              ClockText(a.run.clock) == ClockText(b.run.clock) && x.run == y.run && x.settled == y.settled &&
              x.settledAt == y.settledAt && x.polls == y.polls && x.live == y.live && x.fate == y.fate &&
              x.fateAt == y.fateAt && x.period == y.period && x.flickering == y.flickering && a.pollsMax == b.pollsMax;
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
    written += StudyCsvRow(r.run, r.outcome, r.pollsMax);
  }
  std::vector<StudyRow> again;
  FUZZ_CHECK(ParseStudyCsv(written, again, error), "written back, refused: %s\n%s", error.c_str(), written.c_str());
  FUZZ_CHECK(again.size() == rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) FUZZ_CHECK(SameRow(rows[i], again[i]), "row %zu written back", i);

  // The figures' numbers: every run counted once under one fate, and the
  // quartiles of the settled ones in order within the times they came from.
  const StudySummary summary = SummarizeStudy(rows);
  FUZZ_CHECK(summary.runs == rows.size());
  std::size_t counted = 0;
  for (const BoardSummary& b : summary.boards)
    for (const WindowSummary& w : b.windows) {
      std::size_t byFate = 0;
      for (const std::size_t n : w.byFate) byFate += n;
      FUZZ_CHECK(byFate == w.runs && w.runs > 0 && w.settled <= w.runs);
      FUZZ_CHECK(w.settled == 0 || (w.lower <= w.median && w.median <= w.upper && w.lower >= 0), "quartiles %g %g %g",
                 w.lower, w.median, w.upper);
      counted += w.runs;
    }
  FUZZ_CHECK(counted == rows.size());
  return 0;
}
