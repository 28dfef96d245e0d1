#include "host/study/study_csv.h"

#include <charconv>

#include "services/common/command_line.h"

const char* StudyCsvHeader() {
  return "run,radius,low,high,clock,keys,settled,settled_at,polls,live,colour1,colour2,colour3,colour4,colour5,"
         "colour6\n";
}

std::string StudyCsvRow(const StudyRun& run, const StudyOutcome& o) {
  std::string row = std::to_string(run.index) + ',' + std::to_string(run.radius) + ',' +
                    std::to_string(run.window.low) + ',' + std::to_string(run.window.high) + ',' +
                    FormatClock(run.clock) + ",\"" + RunKeys(run) + "\"," + std::to_string(o.settled) + ',' +
                    (o.settled ? std::to_string(o.settledAt) : std::string()) + ',' + std::to_string(o.polls) + ',' +
                    std::to_string(o.live);
  for (const std::int32_t c : o.colours) row += ',' + std::to_string(c);
  row += '\n';
  return row;
}

namespace {

// The fields of one line: RFC 4180, quoted fields with "" for a quote.
bool SplitFields(const std::string& line, std::vector<std::string>& fields) {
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

}  // namespace

bool ParseStudyCsv(const std::string& text, std::vector<StudyRow>& rows, std::string& error) {
  const std::string header = StudyCsvHeader();
  std::size_t start = 0;
  std::vector<std::string> f;
  for (std::size_t line = 1; start < text.size(); ++line) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string content = text.substr(start, end - start);
    start = end + 1;
    if (!content.empty() && content.back() == '\r') content.pop_back();
    const std::string where = "line " + std::to_string(line) + ": ";
    if (line == 1) {
      if (content + '\n' != header) {
        error = where + "not the header of a study";
        return false;
      }
      continue;
    }
    StudyRow row;
    StudyOutcome& o = row.outcome;
    const bool ok = SplitFields(content, f) && f.size() == 16 && Number(f[0], row.run.index) &&
                    Number(f[1], row.run.radius) && (row.run.radius == 18 || row.run.radius == 30) &&
                    Number(f[2], row.run.window.low) && Number(f[3], row.run.window.high) && row.run.window.low >= 1 &&
                    row.run.window.low <= row.run.window.high && row.run.window.high <= 6 && Number(f[6], o.settled) &&
                    o.settled <= 1 && (o.settled ? Number(f[7], o.settledAt) : f[7].empty()) && Number(f[8], o.polls) &&
                    Number(f[9], o.live) && Number(f[10], o.colours[0]) && Number(f[11], o.colours[1]) &&
                    Number(f[12], o.colours[2]) && Number(f[13], o.colours[3]) && Number(f[14], o.colours[4]) &&
                    Number(f[15], o.colours[5]);
    const std::optional<TimeOfDay> clock = ok ? ParseClock(f[4]) : std::nullopt;
    if (!clock) {
      error = where + "not a row of a study";
      return false;
    }
    row.run.clock = *clock;
    o.run = row.run.index;
    rows.push_back(row);
  }
  if (rows.empty() && error.empty() && text.rfind(header, 0) != 0) {
    error = "line 1: not the header of a study";
    return false;
  }
  return true;
}
