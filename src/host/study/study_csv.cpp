#include "host/study/study_csv.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "services/keys/key_record.h"
#include "services/observe/fate.h"
#include "services/options/command_line.h"
#include "services/text/line_reader.h"
#include "services/text/printable.h"

const char* StudyCsvHeader() {
  return "run,radius,low,high,clock,keys,settled,settled_at,polls,live,colour1,colour2,colour3,colour4,colour5,"
         "colour6,fate,fate_at,period,flickering,cells,sweeps,polls_max\n";
}

std::string SweepsText(std::uint64_t polls, std::int32_t cells) {
  // Whole numbers only, so that the reader can ask for exactly these bytes
  // and a CSV reads the same on every machine: hundredths, half up.
  const std::uint64_t c = static_cast<std::uint64_t>(cells);
  const std::uint64_t hundredths = polls / c * 100 + ((polls % c) * 200 + c) / (2 * c);
  const std::uint64_t cents = hundredths % 100;
  return std::to_string(hundredths / 100) + '.' + (cents < 10 ? "0" : "") + std::to_string(cents);
}

std::string StudyCsvRow(const StudyRun& run, const StudyOutcome& o, std::uint64_t pollsMax) {
  std::string row = std::to_string(run.index) + ',' + std::to_string(run.radius) + ',' +
                    std::to_string(run.window.low) + ',' + std::to_string(run.window.high) + ',' +
                    ClockText(run.clock) + ",\"" + RunKeys(run) + "\"," + std::to_string(o.settled) + ',' +
                    (o.settled ? std::to_string(o.settledAt) : std::string()) + ',' + std::to_string(o.polls) + ',' +
                    std::to_string(o.live);
  for (const std::int32_t c : o.colours) row += ',' + std::to_string(c);
  const auto fate = static_cast<Fate>(o.fate);
  const bool cycling = fate == Fate::Cycling;
  row += std::string(",") + FateName(fate) + ',' + (fate == Fate::Open ? std::string() : std::to_string(o.fateAt)) +
         ',' + (cycling ? std::to_string(o.period) : std::string()) + ',' +
         (cycling ? std::to_string(o.flickering) : std::string());
  const std::int32_t cells = BoardCells(run.radius);
  row += ',' + std::to_string(cells) + ',' + (o.settled ? SweepsText(o.settledAt, cells) : std::string()) + ',' +
         std::to_string(pollsMax) + '\n';
  return row;
}

namespace {

// The fields of one line: RFC 4180, quoted fields with "" for a quote.
bool SplitFields(std::string_view line, std::vector<std::string>& fields) {
  fields.assign(1, std::string());
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c != '"') {
        fields.back() += c;
      } else if (i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c == '"' && fields.back().empty()) {
      quoted = true;
    } else {
      fields.back() += c;
    }
  }
  return !quoted;
}

// The whole of `text` as a decimal number of type T.
template <typename T>
bool Number(const std::string& text, T& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return !text.empty() && ec == std::errc() && ptr == end;
}

// A count of cells: a whole number from 0 to `most`.
bool Count(const std::string& text, std::int32_t most, std::int32_t& value) {
  return Number(text, value) && value >= 0 && value <= most;
}

// Why the fate fields (16 to 19) do not fit the rest of the row `o`; empty
// when they do, read into `o`. A run ends at the check that finds its fate,
// so died and settled are the settled runs, from settled_at on; died leaves
// no live cell; a cycle is known one period after fate_at at the soonest.
std::string ReadFate(const std::vector<std::string>& f, std::int32_t cells, StudyOutcome& o) {
  static constexpr Fate kFates[] = {Fate::Open, Fate::Died, Fate::Settled, Fate::Cycling};
  const Fate* fate = std::find_if(std::begin(kFates), std::end(kFates), [&](Fate k) { return f[16] == FateName(k); });
  if (fate == std::end(kFates)) return "fate is not open, died, settled or cycling: " + Quoted(f[16]);
  o.fate = static_cast<std::uint8_t>(*fate);
  const bool settledFate = *fate == Fate::Died || *fate == Fate::Settled, cycling = *fate == Fate::Cycling;
  if (settledFate != (o.settled == 1)) return "fate " + f[16] + " for a run whose settled is " + f[6];
  if (*fate == Fate::Open) {
    if (!f[17].empty()) return "fate_at given for an open run: " + Quoted(f[17]);
  } else if (!Number(f[17], o.fateAt) || o.fateAt < 1 || o.fateAt > o.polls) {
    return "fate_at is not a count of polls from 1 to the run's " + f[8] + ": " + Quoted(f[17]);
  }
  if (settledFate && o.fateAt != o.settledAt) return "fate_at is not settled_at: " + Quoted(f[17]);
  if (*fate == Fate::Died && o.live != 0) return "died with " + std::to_string(o.live) + " live cells";
  if (!cycling) {
    if (!f[18].empty() || !f[19].empty()) return "period or flickering given for a run that is not cycling";
    return "";
  }
  if (!Number(f[18], o.period) || o.period < 1 || o.period > o.polls - o.fateAt)
    return "period is not a count of polls from 1 to polls - fate_at: " + Quoted(f[18]);
  if (!Count(f[19], cells, o.flickering))
    return "flickering is not a count of the board's " + std::to_string(cells) + " cells: " + Quoted(f[19]);
  return "";
}

// Why the fields `f` of a line are not a row that a study writes; empty
// when they are one, read into `row`.
std::string ReadRow(const std::vector<std::string>& f, StudyRow& row) {
  if (f.size() != 23) return "not a row of a study: " + std::to_string(f.size()) + " fields, not 23";
  StudyRun& run = row.run;
  StudyOutcome& o = row.outcome;
  if (!Number(f[0], run.index)) return "run is not a whole number: " + Quoted(f[0]);
  if (!Number(f[1], run.radius) || (run.radius != 18 && run.radius != 30))
    return "radius is not 18 or 30: " + Quoted(f[1]);
  if (!Number(f[2], run.window.low) || !Number(f[3], run.window.high) || run.window.low < 1 ||
      run.window.low > run.window.high || run.window.high > 6)
    return "no such window, 1 <= low <= high <= 6: low " + Quoted(f[2]) + ", high " + Quoted(f[3]);
  const std::optional<TimeOfDay> clock = ParseClock(f[4]);
  if (!clock) return "clock is not HH:MM:SS[.cc]: " + Quoted(f[4]);
  run.clock = *clock;
  if (!Number(f[6], o.settled) || o.settled > 1) return "settled is not 0 or 1: " + Quoted(f[6]);
  if (!Number(f[8], o.polls)) return "polls is not a whole number: " + Quoted(f[8]);
  // The check that found the board settled came after a poll at least, and
  // no later than the run's last.
  if (o.settled && (!Number(f[7], o.settledAt) || o.settledAt < 1 || o.settledAt > o.polls))
    return "settled_at is not a count of polls from 1 to the run's " + f[8] + ": " + Quoted(f[7]);
  if (!o.settled && !f[7].empty()) return "settled_at given for a run that did not settle: " + Quoted(f[7]);
  const std::int32_t cells = BoardCells(run.radius);
  if (!Count(f[9], cells, o.live))
    return "live is not a count of the board's " + std::to_string(cells) + " cells: " + Quoted(f[9]);
  std::int32_t sum = 0;
  for (int k = 0; k < 6; ++k) {
    const std::string& field = f[10 + static_cast<std::size_t>(k)];
    if (!Count(field, cells, o.colours[k]))
      return "colour" + std::to_string(k + 1) + " is not a count of the board's " + std::to_string(cells) +
             " cells: " + Quoted(field);
    sum += o.colours[k];
  }
  // Every live cell is shown in the colour of its count, 1 to 6.
  if (sum != o.live)
    return "colour1 to colour6 add up to " + std::to_string(sum) + ", not to live " + std::to_string(o.live);
  if (f[20] != std::to_string(cells)) return "cells is not the board's " + std::to_string(cells) + ": " + Quoted(f[20]);
  // Derived from settled_at, so only the bytes that a study writes for it.
  const std::string sweeps = o.settled ? SweepsText(o.settledAt, cells) : std::string();
  if (f[21] != sweeps)
    return (o.settled ? "sweeps is not settled_at / cells, " + sweeps
                      : std::string("sweeps given for a run that did not settle")) +
           ": " + Quoted(f[21]);
  if (!Number(f[22], row.pollsMax) || row.pollsMax < o.polls)
    return "polls_max is not a count of polls from the run's " + f[8] + ": " + Quoted(f[22]);
  o.run = run.index;
  return ReadFate(f, cells, o);
}

// Some four million rows, ten thousand default sweeps. A row is some 50 bytes
// at the least and each one read is kept in 120, so the rows of a whole file
// take at most 1.5 GB while their vector grows.
constexpr LineLimits kStudyCsvLimits{256u << 20, 4096, "256 MiB", "a study CSV"};

// The header line, then a row a line, appended to `rows`; `lines` counts
// them.
TakeLine StudyLines(std::vector<StudyRow>& rows, std::size_t& lines) {
  // The fields' strings are kept from line to line.
  return [&rows, &lines, f = std::vector<std::string>()](std::string_view line, std::size_t number,
                                                         std::string& error) mutable {
    lines = number;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (number == 1) {
      const std::string_view header(StudyCsvHeader(), std::strlen(StudyCsvHeader()) - 1);
      if (line == header) return true;
      error = where + "not the header of a study";
      return false;
    }
    StudyRow row;
    const std::string why = SplitFields(line, f) ? ReadRow(f, row) : "a quoted field without its end";
    if (!why.empty()) {
      error = where + why;
      return false;
    }
    rows.push_back(row);
    return true;
  };
}

// The file read whole: its header, and each run once. The rows in the order
// of their runs, the file's order among equals, so that the second of two is
// the one named.
bool WholeStudy(const std::vector<StudyRow>& rows, std::size_t before, std::size_t lines, std::string& error) {
  if (lines == 0) {
    error = "line 1: not the header of a study";
    return false;
  }
  std::vector<std::size_t> order(rows.size() - before);
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = before + i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return rows[a].run.index < rows[b].run.index; });
  for (std::size_t i = 1; i < order.size(); ++i) {
    const std::size_t first = order[i - 1], second = order[i];
    if (rows[first].run.index != rows[second].run.index) continue;
    error = "line " + std::to_string(second - before + 2) + ": run " + std::to_string(rows[second].run.index) +
            " again, first on line " + std::to_string(first - before + 2);
    return false;
  }
  return true;
}

}  // namespace

bool ParseStudyCsv(std::string_view text, std::vector<StudyRow>& rows, std::string& error) {
  const std::size_t before = rows.size();
  std::size_t lines = 0;
  return TakeTextLines(text, kStudyCsvLimits, StudyLines(rows, lines), error) && WholeStudy(rows, before, lines, error);
}

bool ReadStudyCsv(const std::string& path, std::vector<StudyRow>& rows, std::string& error) {
  const std::size_t before = rows.size();
  std::size_t lines = 0;
  return TakeFileLines(path, kStudyCsvLimits, StudyLines(rows, lines), error) && WholeStudy(rows, before, lines, error);
}
