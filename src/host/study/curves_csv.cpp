/*
 * Turns the runs' curves into CSV rows, reads such rows back, and matches them to the rows of a
 * study. Text and files go through the same line callback, which checks what one line can show and
 * keeps each run's points sorted by sweeps and distinct. JoinCurves counts on that order, and
 * makes the checks that need a run's radius and total polls, which the curves themselves do not
 * carry.
 */
#include "host/study/curves_csv.h"

#include <charconv>
#include <cstring>

#include "services/text/line_reader.h"
#include "services/text/printable.h"

const char* CurvesCsvHeader() { return "run,sweeps,polls,live,colour1,colour2,colour3,colour4,colour5,colour6\n"; }

// The order of the fields must stay that of CurvesCsvHeader and of the indexes in ReadCurveRow.
std::string CurvesCsvRows(std::uint64_t run, const std::vector<CurvePoint>& points) {
  std::string rows;
  const std::string prefix = std::to_string(run) + ',';
  for (const CurvePoint& p : points) {
    rows += prefix + std::to_string(p.sweeps) + ',' + std::to_string(p.polls) + ',' + std::to_string(p.live);
    for (const std::int32_t c : p.colours) rows += ',' + std::to_string(c);
    rows += '\n';
  }
  return rows;
}

namespace {

// The whole text must be digits: from_chars takes no leading space or plus sign, a minus fails for
// an unsigned type, and a stop before the end, as in "12x", is refused like an overflow.
bool Whole(std::string_view text, std::uint64_t& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return !text.empty() && ec == std::errc() && ptr == end;
}

// Steps through the points from 1 until one reaches `sweeps`; 0 is no point, since the walk starts
// above it.
bool IsCurvePoint(std::uint64_t sweeps) {
  std::uint64_t s = 1;
  while (s < sweeps) s = NextCurveSweeps(s);
  return s == sweeps;
}

constexpr LineLimits kCurvesCsvLimits{256u << 20, 4096, "256 MiB", "a curves CSV"};

// Why a line is not a row of a curves CSV; "" when it is, read into `run`, `p`.
std::string ReadCurveRow(std::string_view line, std::uint64_t& run, CurvePoint& p) {
  std::uint64_t v[10] = {};
  std::size_t field = 0, start = 0;
  // The step at i == line.size() closes the last field, which has no comma after it.
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i < line.size() && line[i] != ',') continue;
    // Tested before the write to v[field], which has room for 10.
    if (field == 10) return "not a row of curves: more than 10 fields";
    if (!Whole(line.substr(start, i - start), v[field]))
      return "field " + std::to_string(field + 1) +
             " is not a whole number: " + Quoted(std::string(line.substr(start, i - start)));
    ++field;
    start = i + 1;
  }
  if (field != 10) return "not a row of curves: " + std::to_string(field) + " fields, not 10";
  run = v[0];
  if (!IsCurvePoint(v[1])) return "sweeps is not a point of a curve: " + std::to_string(v[1]);
  p.sweeps = v[1];
  p.polls = v[2];
  std::uint64_t sum = 0;
  for (int k = 0; k < 6; ++k) {
    // The radius is not known here, so this limit is a loose one that keeps the casts and the sum
    // (at most 6 x 2791 = 16746) within 32 bits; JoinCurves holds live to the run's own board.
    if (v[4 + k] > 2791) return "colour" + std::to_string(k + 1) + " is more than a board's cells";
    p.colours[k] = static_cast<std::int32_t>(v[4 + k]);
    sum += v[4 + k];
  }
  if (v[3] != sum)
    return "colour1 to colour6 add up to " + std::to_string(sum) + ", not to live " + std::to_string(v[3]);
  p.live = static_cast<std::int32_t>(sum);
  return "";
}

// Both references must outlive the returned callback. Rows taken before a bad line stay in
// `curves`.
TakeLine CurveLines(CurveRows& curves, std::size_t& lines) {
  return [&curves, &lines](std::string_view line, std::size_t number, std::string& error) {
    lines = number;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (number == 1) {
      if (line == std::string_view(CurvesCsvHeader(), std::strlen(CurvesCsvHeader()) - 1)) return true;
      error = where + "not the header of a curves CSV";
      return false;
    }
    std::uint64_t run = 0;
    CurvePoint p;
    const std::string why = ReadCurveRow(line, run, p);
    if (!why.empty()) {
      error = where + why;
      return false;
    }
    std::vector<CurvePoint>& points = curves[run];
    // In order of sweeps, as a study writes them, whatever the runs' order.
    auto at = points.end();
    while (at != points.begin() && (at - 1)->sweeps > p.sweeps) --at;
    // The scan stopped just after the last point with no more sweeps, so a repeat can only be
    // right before `at`.
    if (at != points.begin() && (at - 1)->sweeps == p.sweeps) {
      error = where + "run " + std::to_string(run) + " at " + std::to_string(p.sweeps) + " sweeps again";
      return false;
    }
    if (points.size() >= kMostCurvePoints) {
      error = where + "run " + std::to_string(run) + " has more points than a curve holds";
      return false;
    }
    points.insert(at, p);
    return true;
  };
}

bool HeaderRead(std::size_t lines, std::string& error) {
  if (lines == 0) error = "line 1: not the header of a curves CSV";
  return lines > 0;
}

}  // namespace

bool ParseCurvesCsv(std::string_view text, CurveRows& curves, std::string& error) {
  std::size_t lines = 0;
  return TakeTextLines(text, kCurvesCsvLimits, CurveLines(curves, lines), error) && HeaderRead(lines, error);
}

bool ReadCurvesCsv(const std::string& path, CurveRows& curves, std::string& error) {
  std::size_t lines = 0;
  return TakeFileLines(path, kCurvesCsvLimits, CurveLines(curves, lines), error) && HeaderRead(lines, error);
}

bool JoinCurves(const std::vector<StudyRow>& rows, const CurveRows& curves,
                std::vector<std::vector<CurvePoint>>& joined, std::string& error) {
  joined.assign(rows.size(), {});
  std::map<std::uint64_t, std::size_t> position;
  for (std::size_t i = 0; i < rows.size(); ++i) position[rows[i].run.index] = i;
  // A run that the study lacks would go unnoticed below, where the loop goes by the study's rows.
  for (const auto& [run, points] : curves)
    if (!position.count(run)) {
      error = "run " + std::to_string(run) + " of the curves is not in the study";
      return false;
    }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const StudyRow& r = rows[i];
    const auto cells = static_cast<std::uint64_t>(BoardCells(r.run.radius));
    const auto found = curves.find(r.run.index);
    // A run without rows goes through the same checks: it passes if it ended before one whole
    // sweep, and is refused at 1 sweeps otherwise.
    const std::vector<CurvePoint> none;
    const std::vector<CurvePoint>& points = found == curves.end() ? none : found->second;
    const std::string name = "run " + std::to_string(r.run.index) + " (radius " + std::to_string(r.run.radius) +
                             ", window [" + std::to_string(r.run.window.low) + ", " +
                             std::to_string(r.run.window.high) + "])";
    std::size_t k = 0;
    // Whole sweeps only: 2500 polls on a board of 1000 cells would give 2, so no point past 2
    // sweeps is expected.
    for (std::uint64_t s = 1; s <= r.outcome.polls / cells; s = NextCurveSweeps(s), ++k) {
      if (k >= points.size() || points[k].sweeps != s) {
        error = name + " has no row of the curves at " + std::to_string(s) + " sweeps";
        return false;
      }
      if (points[k].polls != s * cells || points[k].live > static_cast<std::int32_t>(cells)) {
        error = name + ": its row at " + std::to_string(s) + " sweeps is not at " + std::to_string(s * cells) +
                " polls of " + std::to_string(cells) + " cells";
        return false;
      }
    }
    if (k < points.size()) {
      error = name + " has a row of the curves at " + std::to_string(points[k].sweeps) + " sweeps, past its end";
      return false;
    }
    joined[i] = points;
  }
  return true;
}
