#include "host/study/clock_list.h"

#include <optional>

#include "services/options/command_line.h"
#include "services/text/line_reader.h"
#include "services/text/printable.h"

namespace {

// A clock is 11 bytes at most, so a line of 64 is no clock however it goes
// on; kMostClocks of them take some 13 MB, well within the file's limit.
constexpr LineLimits kClockListLimits{64u << 20, 64, "64 MiB", "a clock list"};

// Each line a clock, appended to `clocks` after the `before` there were.
TakeLine ClockLines(std::vector<TimeOfDay>& clocks, std::size_t before) {
  return [&clocks, before](std::string_view line, std::size_t number, std::string& error) {
    const std::optional<TimeOfDay> clock = ParseClock(std::string(line));
    if (!clock) {
      error = "line " + std::to_string(number) + " is not HH:MM:SS[.cc]: '" + Printable(line) + "'";
      return false;
    }
    if (clocks.size() - before == kMostClocks) {
      error = "more than " + std::to_string(kMostClocks) + " clocks, the most a study takes";
      return false;
    }
    clocks.push_back(*clock);
    return true;
  };
}

bool SomeClock(const std::vector<TimeOfDay>& clocks, std::size_t before, std::string& error) {
  if (clocks.size() > before) return true;
  error = "holds no clock";
  return false;
}

}  // namespace

bool ParseClockList(std::string_view text, std::vector<TimeOfDay>& clocks, std::string& error) {
  const std::size_t before = clocks.size();
  return TakeTextLines(text, kClockListLimits, ClockLines(clocks, before), error) && SomeClock(clocks, before, error);
}

bool ReadClockList(const std::string& path, std::vector<TimeOfDay>& clocks, std::string& error) {
  const std::size_t before = clocks.size();
  return TakeFileLines(path, kClockListLimits, ClockLines(clocks, before), error) && SomeClock(clocks, before, error);
}
