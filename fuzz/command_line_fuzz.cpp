// The command line on arbitrary arguments (the input split at NUL bytes):
// the parser never reads outside its arguments, never refuses without a
// message, and the options it accepts mean the same when written back as a
// command line of their own.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "arguments.h"
#include "check.h"
#include "main/option_table.h"
#include "script_text.h"
#include "services/keys/key_record.h"
#include "services/options/command_line.h"
#include "services/pace/speed.h"

namespace {

// Two absent clocks are the same, and an absent one never equals a present one. The presence test
// comes first, so by the time the fields are read through a, b is known to hold a value too.
bool SameClock(const std::optional<TimeOfDay>& a, const std::optional<TimeOfDay>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a ||
         (a->hour == b->hour && a->minute == b->minute && a->second == b->second && a->hundredths == b->hundredths);
}

// Builds a fresh argument list from the parsed values, not from the original text, in a fixed
// order. A setting that is off, absent or at its default adds no argument, so the second parse has
// to arrive at the same default by itself. An option added to the parser needs a line here and a
// comparison in the fuzz target, or the round trip does not cover it.
std::vector<std::string> WrittenBack(const QuolbrinCommandLine& read) {
  const Options& o = read.parsed.options;
  const WindowOptions& w = read.window;
  std::vector<std::string> arguments;
  if (read.headless.chosen) arguments.push_back("--headless");
  if (o.eightColour) arguments.push_back("--eight-colour");
  if (o.stats) arguments.push_back("--stats");
  if (o.clock) arguments.push_back("--clock=" + ClockText(*o.clock));
  // ScriptText may give no text for the keys; a lone question mark then stands in for the script.
  if (!o.keys.empty()) arguments.push_back("--keys=" + fuzz::ScriptText(o.keys).value_or("?"));
  if (o.keysFile) arguments.push_back("--keys-file=" + *o.keysFile);
  if (o.polls) arguments.push_back("--polls=" + std::to_string(*o.polls));
  if (o.screenshot) arguments.push_back("--screenshot=" + *o.screenshot);
  if (o.saveKeys) arguments.push_back("--save-keys=" + *o.saveKeys);
  if (w.fastUntil) arguments.push_back("--fast-until=" + std::to_string(*w.fastUntil));
  if (w.speed != kDefaultSpeed) arguments.push_back("--speed=" + SpeedText(w.speed));
  if (w.scale != 0) arguments.push_back("--scale=" + std::to_string(w.scale));
  if (w.fourByThree) arguments.push_back("--aspect=4:3");
  if (w.fullscreen) arguments.push_back("--fullscreen");
  return arguments;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> arguments = fuzz::ArgumentsOf(data, size);

  // A time of day that is accepted is one that can be written as it was read.
  for (const std::string& a : arguments) {
    // Each argument is tried as a bare clock, whether or not the command line as a whole is
    // accepted.
    const std::optional<TimeOfDay> t = ParseClock(a);
    if (!t) continue;
    FUZZ_CHECK(t->hour >= 0 && t->hour <= 23 && t->minute >= 0 && t->minute <= 59 && t->second >= 0 &&
                   t->second <= 59 && t->hundredths >= 0 && t->hundredths <= 99,
               "'%s'", a.c_str());
    const std::string text = ClockText(*t);
    // Hundredths may be left out: 12:34:56 passes if it is written as 12:34:56.00. Any other
    // difference in spelling, such as a missing leading zero, fails.
    FUZZ_CHECK(text == a || text == a + ".00", "'%s' read as %s", a.c_str(), text.c_str());
  }

  const QuolbrinCommandLine read = ParseQuolbrinCommandLine(arguments);
  const ParsedCommandLine& parsed = read.parsed;
  if (parsed.action == ParsedCommandLine::Action::UsageError) {
    FUZZ_CHECK(!parsed.error.empty(), "a usage error without a message");
    return 0;
  }
  FUZZ_CHECK(parsed.error.empty(), "error '%s' without a usage error", parsed.error.c_str());
  const Options& o = parsed.options;
  // Equal counts are allowed, as several keys may fall due at the same poll.
  for (std::size_t i = 1; i < o.keys.size(); ++i) FUZZ_CHECK(o.keys[i - 1].at <= o.keys[i].at);
  FUZZ_CHECK(!o.screenshot || !o.screenshot->empty(), "an empty screenshot name accepted");
  FUZZ_CHECK(!o.saveKeys || !o.saveKeys->empty(), "an empty key file name accepted");

  // WrittenBack writes options but not the action, so any action other than Run ends here.
  if (parsed.action != ParsedCommandLine::Action::Run) return 0;
  const QuolbrinCommandLine readAgain = ParseQuolbrinCommandLine(WrittenBack(read));
  const ParsedCommandLine& again = readAgain.parsed;
  FUZZ_CHECK(again.action == ParsedCommandLine::Action::Run, "written back: %s", again.error.c_str());
  const Options& p = again.options;
  const WindowOptions &w = read.window, &v = readAgain.window;
  FUZZ_CHECK(readAgain.headless.chosen == read.headless.chosen && p.eightColour == o.eightColour && p.stats == o.stats);
  FUZZ_CHECK(SameClock(p.clock, o.clock));
  FUZZ_CHECK(fuzz::SameKeys(p.keys, o.keys));
  // Comparing the optionals themselves also tells an absent option from one that is present but
  // empty.
  FUZZ_CHECK(p.keysFile == o.keysFile);
  FUZZ_CHECK(p.polls == o.polls);
  FUZZ_CHECK(p.screenshot == o.screenshot && p.saveKeys == o.saveKeys && v.fastUntil == w.fastUntil);
  // Speed and scale are compared even when they were left out as defaults.
  FUZZ_CHECK(v.speed == w.speed && v.scale == w.scale && v.fourByThree == w.fourByThree &&
             v.fullscreen == w.fullscreen);
  return 0;
}
