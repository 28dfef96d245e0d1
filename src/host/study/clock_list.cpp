#include "host/study/clock_list.h"

#include <optional>

#include "services/common/command_line.h"
#include "services/common/line_reader.h"
#include "services/common/printable.h"

namespace {

// A clock is 11 bytes at most, so a line of 64 is no clock however it goes
// on; kMostClocks of them take some 13 MB, well within the file's limit.
constexpr LineLimits kClockListLimits{64u << 20, 64, "64 MiB", "a clock list"};

bool ParseClockLines(LineReader& reader, std::vector<TimeOfDay>& clocks, std::string& error) {
  const std::size_t before = clocks.size();
  std::string_view line;
  while (NextLine(reader, line)) {
    const std::optional<TimeOfDay> clock = ParseClock(std::string(line));
    if (!clock) {
      error = "line " + std::to_string(reader.number) + " is not HH:MM:SS[.cc]: '" + Printable(line) + "'";
      return false;
    }
    if (clocks.size() - before == kMostClocks) {
      error = "more than " + std::to_string(kMostClocks) + " clocks, the most a study takes";
      return false;
    }
    clocks.push_back(*clock);
  }
  if (!reader.error.empty()) {
    error = reader.error;
    return false;
  }
  if (clocks.size() == before) {
    error = "holds no clock";
    return false;
  }
  return true;
}

}  // namespace

bool ParseClockList(std::string_view text, std::vector<TimeOfDay>& clocks, std::string& error) {
  LineReader reader;
  OpenTextLines(reader, text, kClockListLimits);
  return ParseClockLines(reader, clocks, error);
}

bool ReadClockList(const std::string& path, std::vector<TimeOfDay>& clocks, std::string& error) {
  LineReader reader;
  if (!OpenLines(reader, path, kClockListLimits)) {
    error = reader.error;
    return false;
  }
  const bool read = ParseClockLines(reader, clocks, error);
  CloseLines(reader);
  return read;
}
