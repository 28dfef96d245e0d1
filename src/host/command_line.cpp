/*
 * Turns the argument list into Options or the first error met, and holds the help and version
 * texts. ParseCommandLine walks the arguments once, splits off a value where the option takes one,
 * and stores it through small parsers that accept a whole text or nothing. A mistake in one option
 * ends the walk at once; conflicts between options are checked after it, so they are found in
 * whatever order the options came.
 */
#include "host/command_line.h"

#include <charconv>

namespace {

// On false, value may be untouched, zero or half built, so it counts only on true. The callers ask
// for two digits, which cannot overflow an int.
bool ParseDigits(const std::string& text, std::size_t from, std::size_t count, int& value) {
  if (from + count > text.size()) return false;
  value = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// The upper end of --scale, shared by its range check and its error messages.
constexpr std::uint64_t kLargestScale = 16;

// Takes decimal digits and nothing else: for an unsigned type from_chars accepts no sign, space or
// prefix. Overflow shows in ec, and the ptr test refuses a tail, as in "5x". Zero and leading
// zeros pass.
std::optional<std::uint64_t> ParseCount(const std::string& text) {
  std::uint64_t n = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, n);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return n;
}

// Digits only, and more than `largest`: a number the user meant, too large.
bool TooLarge(const std::string& text, std::uint64_t largest) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  // Past the digit test, ParseCount can fail only by overflow, so an empty result means more than
  // 2^64 - 1.
  const std::optional<std::uint64_t> n = ParseCount(text);
  return !n || *n > largest;
}

std::string TooLargeError(const std::string& option, std::uint64_t largest, const std::string& text) {
  return option + ": too large: at most " + std::to_string(largest) + ": '" + text + "'";
}

}  // namespace

std::optional<TimeOfDay> ParseClock(const std::string& text) {
  // The lengths of the two accepted forms. Testing them first keeps the fixed positions 2, 5 and 8
  // below inside the text.
  if (text.size() != 8 && text.size() != 11) return std::nullopt;
  TimeOfDay t;
  if (!ParseDigits(text, 0, 2, t.hour) || text[2] != ':' || !ParseDigits(text, 3, 2, t.minute) || text[5] != ':' ||
      !ParseDigits(text, 6, 2, t.second))
    return std::nullopt;
  if (text.size() == 11 && (text[8] != '.' || !ParseDigits(text, 9, 2, t.hundredths))) return std::nullopt;
  // Hundredths need no test, since two digits cannot exceed 99. A leap second such as 23:59:60 is
  // refused.
  if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
  return t;
}

// When an option with a value is repeated, the last one counts. --help and --version do not stop
// the walk, so a mistake after them still ends in UsageError.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  ParsedCommandLine result;
  Options& o = result.options;
  // Replaces a Help or Version action found earlier. What it returns is a copy of result, still
  // holding the options read so far.
  auto fail = [&](std::string message) {
    result.action = ParsedCommandLine::Action::UsageError;
    result.error = std::move(message);
    return result;
  };
  // Remembered instead of reported at once, because --headless may come later in the list.
  std::string firstWindowOption;
  // An empty o.keys would not prove that --keys was absent: a script of @N tokens alone holds no
  // key.
  bool keysGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> value;
    if (name == "--") {
      // There are no operands, so "--" is accepted only as the last argument.
      if (i + 1 < arguments.size()) return fail("unexpected argument '" + arguments[i + 1] + "'");
      break;
    }
    if (name.rfind("--", 0) != 0) return fail("unexpected argument '" + name + "'");
    // Only the first '=' splits: "--screenshot=a=b" has the value "a=b". "--polls=" has an empty
    // value, which counts as given and is left to the option's own check.
    if (const auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    const bool windowOption = name == "--scale" || name == "--aspect" || name == "--speed" || name == "--fullscreen";
    const bool takesValue = name == "--clock" || name == "--keys" || name == "--polls" || name == "--screenshot" ||
                            name == "--scale" || name == "--aspect" || name == "--speed" || name == "--keys-file";
    const bool flag = name == "--headless" || name == "--eight-colour" || name == "--stats" || name == "--help" ||
                      name == "--version" || name == "--fullscreen";
    if (!takesValue && !flag) return fail("unknown option '" + name + "'");
    if (flag && value) return fail("option '" + name + "' takes no value");
    if (takesValue && !value) {
      if (i + 1 >= arguments.size()) return fail("option '" + name + "' needs a value");
      // The next argument is taken whatever it looks like: "--screenshot --stats" names a file
      // "--stats". Advancing i keeps the loop from reading it again as an option.
      value = arguments[++i];
    }
    if (windowOption && firstWindowOption.empty()) firstWindowOption = name;
    if (name == "--help") {
      result.action = ParsedCommandLine::Action::Help;
    } else if (name == "--version") {
      // Help wins over Version in either order.
      if (result.action != ParsedCommandLine::Action::Help) result.action = ParsedCommandLine::Action::Version;
    } else if (name == "--headless") {
      o.headless = true;
    } else if (name == "--eight-colour") {
      o.eightColour = true;
    } else if (name == "--stats") {
      o.stats = true;
    } else if (name == "--clock") {
      o.clock = ParseClock(*value);
      if (!o.clock) return fail("--clock: not a time of day HH:MM:SS[.cc]: '" + *value + "'");
    } else if (name == "--keys") {
      KeyScriptResult script = ParseKeyScript(*value);
      if (!script.error.empty()) return fail("--keys: " + script.error);
      o.keys = std::move(script.keys);
      keysGiven = true;
    } else if (name == "--keys-file") {
      if (value->empty()) return fail("--keys-file: needs a file name");
      o.keysFile = *value;
    } else if (name == "--polls") {
      o.polls = ParseCount(*value);
      // With this limit TooLarge holds only for digits that overflow 64 bits, so the test merely
      // picks the clearer message; other bad text falls to the next line.
      if (!o.polls && TooLarge(*value, UINT64_MAX)) return fail(TooLargeError(name, UINT64_MAX, *value));
      if (!o.polls) return fail("--polls: not a count of polls: '" + *value + "'");
    } else if (name == "--screenshot") {
      if (value->empty()) return fail("--screenshot: needs a file name");
      o.screenshot = *value;
    } else if (name == "--fullscreen") {
      o.fullscreen = true;
    } else if (name == "--scale") {
      const std::optional<std::uint64_t> scale = ParseCount(*value);
      // Tested before the range so that 17 and a number of 30 digits get the same message, while 0
      // and "2x" go on to the general one.
      if (TooLarge(*value, kLargestScale)) return fail(TooLargeError(name, kLargestScale, *value));
      if (!scale || *scale < 1 || *scale > kLargestScale)
        return fail("--scale: not a whole number from 1 to " + std::to_string(kLargestScale) + ": '" + *value + "'");
      o.scale = static_cast<int>(*scale);
    } else if (name == "--aspect") {
      if (*value != "4:3" && *value != "16:10") return fail("--aspect: not 4:3 or 16:10: '" + *value + "'");
      o.fourByThree = *value == "4:3";
    } else if (name == "--speed") {
      const std::optional<std::uint64_t> speed = ParseSpeed(*value);
      if (!speed && TooLarge(*value, UINT64_MAX)) return fail(TooLargeError(name, UINT64_MAX, *value));
      if (!speed) return fail("--speed: not a number of polls per second or 'max': '" + *value + "'");
      o.speed = *speed;
    }
  }
  if (keysGiven && o.keysFile) return fail("options '--keys' and '--keys-file' cannot be used together");
  // The name decides, not the effect: "--aspect 16:10" asks for the default and still conflicts
  // with --headless.
  if (o.headless && !firstWindowOption.empty())
    return fail("option '" + firstWindowOption + "' is for the window, not with --headless");
  return result;
}

// A raw string, so line breaks and columns print exactly as they stand here. Option names and
// defaults are written out by hand, so a change to the parser or to a default has to be repeated
// in this text.
std::string HelpText() {
  return R"(Usage: quolbrin [OPTION]...
An asynchronous cellular automaton on a hexagonal board, in a window.

Keys: any key leaves the title ("0" for the large board); the arrow keys move
and resize the rule window; Esc asks to quit, Enter then quits and Esc goes
back; Ctrl+C or Pause/Break breaks off, Ctrl+S holds until the next key.
The window's own keys: F11 fullscreen, F12 a screenshot into the current
folder, PageUp and PageDown double and halve the speed.

Options of the window:
      --speed N|max        keyboard polls per second, which are the cells
                           processed per second while the board runs
                           (default 1000); max: as fast as the computer can
      --scale N            show each pixel N times as wide and high (default:
                           the largest that fits the display, at most 2)
      --aspect 4:3|16:10   4:3 stretches the picture to that shape; 16:10
                           (default) keeps the pixels square
      --fullscreen         start in fullscreen

Options (settings of the machine the program runs on):
      --headless           run on the in-memory machine, without a window
      --clock HH:MM:SS[.cc]
                           the time of day the machine reports (standing
                           still); default: the real local time
      --eight-colour       a machine without the 16-colour capability
      --keys SCRIPT        keys typed on the machine's keyboard: a comma-
                           separated list of printable characters, the names
                           enter, esc, space, comma, hash, up, down, left,
                           right, stop, ctrl-c, ctrl-s, and @N: the keys after
                           it are typed once the program has made N keyboard
                           polls
      --keys-file FILE     the script read from FILE (-: standard input), in
                           lines if need be, with # comments
      --polls N            answer N keyboard polls, then power off (exit 0)
      --screenshot FILE    when the run ends, write the screen as a PNG
      --stats              on exit, print polls and polls per second (and in
                           the window frames and frames per second) on stderr
      --help               show this help and exit
      --version            show the version and exit
)";
}

// QUOLBRIN_VERSION has to be a macro that expands to a string literal, since the two literals are
// joined at compile time.
const char* VersionText() { return "quolbrin " QUOLBRIN_VERSION; }
