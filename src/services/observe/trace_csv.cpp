/*
 * Builds each record in memory and hands it to the sink in one write followed by a flush. The
 * first failure sets a flag in the TraceCsv that makes later records return false without touching
 * the sink.
 */
#include "services/observe/trace_csv.h"

#include <charconv>
#include <cstring>

namespace {

bool Put(TraceCsv& csv, const char* data, std::size_t size) {
  if (csv.failed) return false;
  if (!SinkWrite(csv.sink, data, size) || !SinkFlush(csv.sink)) csv.failed = true;
  return !csv.failed;
}

// Appends the number and a separator; to_chars ignores the locale.
template <typename T>
char* Field(char* out, char* end, T value, char separator) {
  out = std::to_chars(out, end, value).ptr;
  *out++ = separator;
  return out;
}

}  // namespace

bool WriteTraceHeader(TraceCsv& csv) {
  static constexpr char kHeader[] =
      "polls,low,high,live,colour1,colour2,colour3,colour4,colour5,colour6,changed,settled,fate\n";
  // The terminating NUL is left out.
  return Put(csv, kHeader, sizeof kHeader - 1);
}

bool WriteTraceRow(TraceCsv& csv, const TraceRow& row) {
  // Twenty digits for the polls, eleven for each of the other numbers, and the fate's name.
  char line[20 + 11 * 11 + 32];
  char* const end = line + sizeof line;
  char* out = Field(line, end, row.polls, ',');
  out = Field(out, end, row.window.low, ',');
  out = Field(out, end, row.window.high, ',');
  out = Field(out, end, row.live, ',');
  for (const int c : row.colour) out = Field(out, end, c, ',');
  out = Field(out, end, row.changed, ',');
  *out++ = row.settled ? '1' : '0';
  *out++ = ',';
  const char* fate = FateName(row.fate);
  const std::size_t length = std::strlen(fate);
  // The polls and ten more numbers, each with its comma, take at most 141 bytes; the settled
  // digit, its comma and the newline leave 29 of the 173 for the name.
  std::memcpy(out, fate, length);
  out += length;
  *out++ = '\n';
  return Put(csv, line, static_cast<std::size_t>(out - line));
}
