/*
 * Turns the program's arguments into Options by way of one table, kOptions, whose rows hold a
 * name, the hosts, the help and a function that applies the value. ParseCommandLine finds the row
 * for each option, records it in `given` and calls its apply, where an empty string means success.
 * The first error ends the parsing; rules about options that exclude each other wait until all are
 * read. MachineSettingsOf then maps Options to the settings of a machine. HelpText prints the same
 * table, so a new row is both parsed and listed without further code.
 */
#include "services/common/command_line.h"

#include <charconv>

#include "services/common/printable.h"

namespace {

// Reads exactly `count` digits starting at `from`, and fails if the text is too short or another
// character stands among them. `value` may already be overwritten on failure: "1x" leaves 1 in it,
// so callers must look at the result first.
bool ParseDigits(const std::string& text, std::size_t from, std::size_t count, int& value) {
  if (from + count > text.size()) return false;
  value = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

constexpr std::uint64_t kLargestScale = 16;

// Digits only, and more than `largest`: a number the user meant, too large.
bool TooLarge(const std::string& text, std::uint64_t largest) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  // The text is known to be all digits here, so ParseCount can fail only by overflow, and !n means
  // too large. That is why 18446744073709551616 is caught even when `largest` is UINT64_MAX.
  const std::optional<std::uint64_t> n = ParseCount(text);
  return !n || *n > largest;
}

std::string TooLargeError(const std::string& option, std::uint64_t largest, const std::string& text) {
  return option + ": too large: at most " + std::to_string(largest) + ": " + Quoted(text);
}

using Parsed = ParsedCommandLine;

// The help text of --speed spells this number out as a literal. Changing the constant stops the
// build here until the text is brought into line.
static_assert(kFastestPacedSpeed == 1048576, "--speed's help names the fastest paced step");

// A file name into `field`: anything but the empty string.
std::string FileName(std::optional<std::string> Options::*field, const char* name, Parsed& p, const std::string& v) {
  if (v.empty()) return std::string(name) + ": needs a file name";
  p.options.*field = v;
  return "";
}

// A count of polls of at least 1 into `field`.
std::string Every(std::uint64_t Options::*field, const char* name, Parsed& p, const std::string& v) {
  const std::optional<std::uint64_t> every = ParseCount(v);
  // Zero is refused along with malformed text, so the intervals stored through here are at least
  // 1.
  if (!every || *every < 1) return std::string(name) + ": not a count of polls of at least 1: " + Quoted(v);
  p.options.*field = *every;
  return "";
}

// Sets the member that `field` points to. The empty string tells the parser that nothing was
// wrong, so a flag's apply cannot fail.
std::string Flag(bool Options::*field, Parsed& p) {
  p.options.*field = true;
  return "";
}

// Ordered as --help shows them: first the window's (the rows that the
// headless machine does not take), then the machine's settings.
const OptionRow kOptions[] = {
    {"--speed", "N|max", kWindowHost | kPageHost,
     "keyboard polls per second, which are the cells\n"
     "processed per second while the board runs\n"
     "(default 1000); max: as fast as the computer can,\n"
     "as is any N above 1048576, the fastest paced step",
     [](Parsed& p, const std::string& v) -> std::string {
       // A speed of exactly 1048576 is kept as given; 1048577 and above are stored as
       // kUnlimitedSpeed.
       const std::optional<std::uint64_t> speed = ParseSpeed(v);
       if (!speed) return "--speed: not a number of polls per second or 'max': " + Quoted(v);
       // Paced above the ladder's top, the visits would come so many polls
       // apart that a wait for a key would spin between them.
       p.options.speed = *speed > kFastestPacedSpeed ? kUnlimitedSpeed : *speed;
       return "";
     }},
    {"--fast-until", "N", kWindowHost | kPageHost,
     "as fast as the computer can until N keyboard polls,\n"
     "then at --speed: a replay that reaches its point at\n"
     "once and goes on live",
     [](Parsed& p, const std::string& v) -> std::string {
       // An empty result covers both overflow and malformed text, and the next two lines tell them
       // apart: 18446744073709551616 is reported as too large, "12x" as not a count.
       p.options.fastUntil = ParseCount(v);
       if (!p.options.fastUntil && TooLarge(v, UINT64_MAX)) return TooLargeError("--fast-until", UINT64_MAX, v);
       if (!p.options.fastUntil) return "--fast-until: not a count of polls: " + Quoted(v);
       return "";
     }},
    {"--scale", "N", kWindowHost | kPageHost,
     "show each pixel N times as wide and high (default:\n"
     "the largest that fits the display, at most 2)",
     [](Parsed& p, const std::string& v) -> std::string {
       const std::optional<std::uint64_t> scale = ParseCount(v);
       // Tested first so that 17 gets the message about the limit, while 0, "-1" and "2x" fall to
       // the range message below. Past both checks the value is 1 to 16, so the cast to int loses
       // nothing.
       if (TooLarge(v, kLargestScale)) return TooLargeError("--scale", kLargestScale, v);
       if (!scale || *scale < 1 || *scale > kLargestScale)
         return "--scale: not a whole number from 1 to " + std::to_string(kLargestScale) + ": " + Quoted(v);
       p.options.scale = static_cast<int>(*scale);
       return "";
     }},
    {"--aspect", "4:3|16:10", kWindowHost,
     "4:3 stretches the picture to that shape; 16:10\n"
     "(default) keeps the pixels square",
     [](Parsed& p, const std::string& v) -> std::string {
       if (v != "4:3" && v != "16:10") return "--aspect: not 4:3 or 16:10: " + Quoted(v);
       p.options.fourByThree = v == "4:3";
       return "";
     }},
    {"--fullscreen", nullptr, kWindowHost, "start in fullscreen",
     [](Parsed& p, const std::string&) { return Flag(&Options::fullscreen, p); }},
    {"--headless", nullptr, kHeadlessHost, "run on the in-memory machine, without a window",
     [](Parsed& p, const std::string&) { return Flag(&Options::headless, p); }},
    {"--clock", "HH:MM:SS[.cc]", kEveryHost,
     "the time of day the machine reports (standing\n"
     "still); default: the real local time",
     [](Parsed& p, const std::string& v) -> std::string {
       p.options.clock = ParseClock(v);
       if (!p.options.clock) return "--clock: not a time of day HH:MM:SS[.cc]: " + Quoted(v);
       return "";
     }},
    {"--eight-colour", nullptr, kEveryHost, "a machine without the 16-colour capability",
     [](Parsed& p, const std::string&) { return Flag(&Options::eightColour, p); }},
    {"--keys", "SCRIPT", kEveryHost,
     "keys typed on the machine's keyboard: a\n"
     "comma-separated list of printable characters, the\n"
     "names enter, esc, space, comma, hash, up, down,\n"
     "left, right, stop, ctrl-c, ctrl-s, 0xHH or 0xHHHH\n"
     "(a key by its code), none (a key that types\n"
     "nothing), end (the close button), off (the power,\n"
     "as --polls), and @N: the keys after it are typed\n"
     "once the program has made N keyboard polls",
     [](Parsed& p, const std::string& v) -> std::string {
       KeyScriptResult script = ParseKeyScript(v);
       if (!script.error.empty()) return "--keys: " + script.error;
       // Assigned, not appended: when --keys is given twice, the second script replaces the first.
       p.options.keys = std::move(script.keys);
       return "";
     }},
    {"--keys-file", "FILE", kHeadlessHost | kWindowHost,
     "the script read from FILE (-: standard input), in\n"
     "lines if need be, with # comments; its lines\n"
     "'clock HH:MM:SS.cc' (unless --clock is given) and\n"
     "'eight-colour' set the machine as those options do;\n"
     "at most 64 MiB, a line at most 1 MiB",
     [](Parsed& p, const std::string& v) { return FileName(&Options::keysFile, "--keys-file", p, v); }},
    {"--save-keys", "FILE", kHeadlessHost | kWindowHost,
     "when the run ends, write the keys it got as a key\n"
     "file, which --keys-file replays (-: standard output)",
     [](Parsed& p, const std::string& v) { return FileName(&Options::saveKeys, "--save-keys", p, v); }},
    {"--polls", "N", kEveryHost, "answer N keyboard polls, then power off (exit 0)",
     [](Parsed& p, const std::string& v) -> std::string {
       p.options.polls = ParseCount(v);
       if (!p.options.polls && TooLarge(v, UINT64_MAX)) return TooLargeError("--polls", UINT64_MAX, v);
       if (!p.options.polls) return "--polls: not a count of polls: " + Quoted(v);
       return "";
     }},
    {"--screenshot", "FILE", kHeadlessHost | kWindowHost,
     "when the run ends, write the screen as a PNG\n"
     "(-: standard output)",
     [](Parsed& p, const std::string& v) { return FileName(&Options::screenshot, "--screenshot", p, v); }},
    {"--record", "FILE.gif", kHeadlessHost | kWindowHost,
     "record the screen as an animated GIF, to the end\n"
     "of the run: headless a frame every --record-every\n"
     "polls, in the window the frames shown, in real time\n"
     "(-: standard output)",
     [](Parsed& p, const std::string& v) { return FileName(&Options::record, "--record", p, v); }},
    {"--record-every", "N", kHeadlessHost,
     "with --headless: a frame of --record every N polls,\n"
     "shown for N/1000 seconds (default 40)",
     [](Parsed& p, const std::string& v) { return Every(&Options::recordEvery, "--record-every", p, v); }},
    {"--trace", "FILE.csv", kHeadlessHost | kWindowHost,
     "write the population as CSV (polls, rule window,\n"
     "live cells, cells of each colour, cells changed,\n"
     "settled): a row every --trace-every polls and one\n"
     "at the end; - writes to standard output",
     [](Parsed& p, const std::string& v) -> std::string {
       // This row has its own message instead of FileName's because it also names - as a choice.
       if (v.empty()) return "--trace: needs a file name, or - for standard output";
       p.options.trace = v;
       return "";
     }},
    {"--trace-every", "N", kHeadlessHost | kWindowHost, "a --trace row every N polls (default 1000)",
     [](Parsed& p, const std::string& v) { return Every(&Options::traceEvery, "--trace-every", p, v); }},
    {"--until-settled", nullptr, kEveryHost,
     "power off (exit 0) at the first check, every 1000\n"
     "polls or at the --trace rows, that finds the board\n"
     "settled: no pick can change it until the rule\n"
     "window moves",
     [](Parsed& p, const std::string&) { return Flag(&Options::untilSettled, p); }},
    {"--until-fate", nullptr, kEveryHost,
     "power off (exit 0) once the fate is known: the\n"
     "board died, settled, or repeats exactly (cycling)",
     [](Parsed& p, const std::string&) { return Flag(&Options::untilFate, p); }},
    {"--stats", nullptr, kEveryHost,
     "on exit, print polls and polls per second (and in\n"
     "the window frames and frames per second) on\n"
     "stderr, and settled_at: the first check that found\n"
     "the board settled, or none; fate (open, died,\n"
     "settled, cycling), fate_at: the poll it is known\n"
     "from, and for cycling period and flickering",
     [](Parsed& p, const std::string&) { return Flag(&Options::stats, p); }},
    {"--help", nullptr, kEveryHost, "show this help and exit",
     [](Parsed& p, const std::string&) -> std::string {
       p.action = Parsed::Action::Help;
       return "";
     }},
    {"--version", nullptr, kEveryHost, "show the version and exit",
     [](Parsed& p, const std::string&) -> std::string {
       // Help wins over version in either order: --version --help overwrites the action, and
       // --help --version leaves it alone. Parsing goes on after both, so a later mistake still
       // turns the action into UsageError.
       if (p.action != Parsed::Action::Help) p.action = Parsed::Action::Version;
       return "";
     }},
};

// The one-letter names that GNU programs give these two.
struct ShortName {
  const char* letter;
  const char* name;
};
constexpr ShortName kShortNames[] = {{"-h", "--help"}, {"-V", "--version"}};

// The letter for a row's long name, or nullptr when it has none. One side is made a std::string so
// that == compares the characters and not the two pointers.
const char* ShortNameOf(const OptionRow& row) {
  for (const ShortName& s : kShortNames)
    if (std::string(s.name) == row.name) return s.letter;
  return nullptr;
}

// The name must match in full, so an abbreviation such as --head is unknown. The pointer goes into
// the constant table and stays valid for the whole run, which lets `given` keep it.
const OptionRow* FindOption(const std::string& name) {
  for (const OptionRow& row : kOptions)
    if (name == row.name) return &row;
  return nullptr;
}

// Goes by the options named on the command line, not by what they left in Options, so a default or
// an empty value makes no difference to the answer.
bool Given(const ParsedCommandLine& parsed, const std::string& name) {
  for (const OptionRow* row : parsed.given)
    if (name == row->name) return true;
  return false;
}

// "      --speed N|max        keyboard polls ...": the option in a column of
// its own, its help beside it, continued below.
void AppendHelp(std::string& text, const OptionRow& row) {
  constexpr std::size_t kHelpColumn = 27;
  const char* letter = ShortNameOf(row);
  // Both prefixes are six characters wide ("  -h, " against six spaces), which lines up the long
  // names.
  std::string line = (letter ? std::string("  ") + letter + ", " : std::string("      ")) + row.name +
                     (row.value ? std::string(" ") + row.value : "");
  // "      --speed N|max" has 19 characters and gets 8 spaces to reach column 27. "      --clock
  // HH:MM:SS[.cc]" has 27 already, so its help starts on a line of its own.
  line +=
      line.size() < kHelpColumn ? std::string(kHelpColumn - line.size(), ' ') : "\n" + std::string(kHelpColumn, ' ');
  text += line;
  for (const char* c = row.help; *c; ++c) {
    text += *c;
    // Indents the line that follows. A help string must therefore not end in '\n', or the output
    // would gain a line of blanks.
    if (*c == '\n') text += std::string(kHelpColumn, ' ');
  }
  text += '\n';
}

}  // namespace

std::optional<std::uint64_t> ParseCount(const std::string& text) {
  std::uint64_t n = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, n);
  // from_chars reads no sign and skips no blanks for an unsigned number, so "-1" and " 5" fail by
  // ec, as does overflow. "5x" stops early and fails because ptr is not at the end. Leading zeros
  // pass: "007" is 7.
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return n;
}

std::optional<TimeOfDay> ParseClock(const std::string& text) {
  // The only two lengths allowed, 8 and 11, are settled first, so the separators at indexes 2, 5
  // and 8 can be read without further bounds checks.
  if (text.size() != 8 && text.size() != 11) return std::nullopt;
  TimeOfDay t;
  if (!ParseDigits(text, 0, 2, t.hour) || text[2] != ':' || !ParseDigits(text, 3, 2, t.minute) || text[5] != ':' ||
      !ParseDigits(text, 6, 2, t.second))
    return std::nullopt;
  if (text.size() == 11 && (text[8] != '.' || !ParseDigits(text, 9, 2, t.hundredths))) return std::nullopt;
  // ParseDigits bounds each part only by its two digits, up to 99, so hour, minute and second are
  // limited here: 24:00:00 and 23:59:60 are refused. Hundredths may take all of 00 to 99 and need
  // no test.
  if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
  return t;
}

// Works from left to right, so when a setting is given twice the later value stands.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  ParsedCommandLine result;
  // Options applied before the error stay in the returned result, so a caller must look at
  // `action` before using them.
  auto fail = [&](std::string message) {
    result.action = ParsedCommandLine::Action::UsageError;
    result.error = std::move(message);
    return result;
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> value;
    // The program takes no operands, so "--" is accepted only as the last argument. It does not
    // get here when it follows an option that needs a value, since it was consumed as that value.
    if (name == "--") {
      if (i + 1 < arguments.size()) return fail("unexpected argument " + Quoted(arguments[i + 1]));
      break;
    }
    // The whole argument is compared, so short names cannot be joined: "-hV" matches neither and
    // is reported as an unknown option below.
    for (const ShortName& s : kShortNames)
      if (name == s.letter) name = s.name;
    // A lone "-" fails the size test and is reported on the next line as an unexpected argument,
    // like any word without dashes.
    if (name.size() > 1 && name[0] == '-' && name[1] != '-') return fail("unknown option " + Quoted(name));
    if (name.rfind("--", 0) != 0) return fail("unexpected argument " + Quoted(name));
    if (const auto eq = name.find('='); eq != std::string::npos) {
      // "--=x" has no name to report but itself.
      if (eq == 2) return fail("unknown option " + Quoted(name));
      // "--polls=5" splits at index 7 into "--polls" and "5". Only the first '=' counts, so a
      // value may contain more of them. "--keys=" gives an empty value, which is not the same as
      // none. The value is copied out before resize cuts it off.
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    const OptionRow* row = FindOption(name);
    if (!row) return fail("unknown option " + Quoted(name));
    if (!row->value && value) return fail("option '" + name + "' takes no value");
    if (row->value && !value) {
      if (i + 1 >= arguments.size()) return fail("option '" + name + "' needs a value");
      // The next argument is taken whatever it looks like, which is how "--trace -" works; it also
      // means that "--scale --stats" reads "--stats" as the scale. The increment keeps the loop
      // from parsing it again.
      value = arguments[++i];
    }
    result.given.push_back(row);
    if (std::string error = row->apply(result, value.value_or("")); !error.empty()) return fail(std::move(error));
  }
  // Tested after the loop so that the order of the two options does not matter.
  if (Given(result, "--keys") && Given(result, "--keys-file"))
    return fail("options '--keys' and '--keys-file' cannot be used together");
  // Looks at the hosts of the options given, so "--scale 2 --headless" fails even though 2 is a
  // valid scale.
  if (result.options.headless)
    if (const OptionRow* window = FirstOptionNotFor(result, kHeadlessHost))
      return fail("option '" + std::string(window->name) + "' is for the window, not with --headless");
  return result;
}

// Returns the earliest in command-line order, not table order. If `host` has several bits set, a
// row passes when it shares any one of them.
const OptionRow* FirstOptionNotFor(const ParsedCommandLine& parsed, unsigned host) {
  for (const OptionRow* row : parsed.given)
    if (!(row->hosts & host)) return row;
  return nullptr;
}

MachineSettings MachineSettingsOf(const Options& o) {
  // The values match the fields of MachineSettings by position, so a change to their order there
  // must be repeated here. The colour flag is inverted: --eight-colour passes false.
  MachineSettings settings{!o.eightColour, o.clock, o.keys, o.polls, o.speed, {}};
  settings.observe.checks = o.stats || o.untilSettled || o.untilFate || o.trace;
  // With a trace, the checks follow its rows: --trace-every 50 checks every 50 polls. Without
  // --trace that option has no effect here.
  settings.observe.checkEvery = o.trace ? o.traceEvery : kSettleCheckEvery;
  settings.observe.untilSettled = o.untilSettled;
  settings.observe.untilFate = o.untilFate;
  settings.fastUntil = o.fastUntil;
  return settings;
}

std::string HelpText(bool withStudy) {
  std::string text = "Usage: quolbrin [OPTION]...\n";
  // help2man takes the "or:" line into the manual page's synopsis.
  if (withStudy) text += "  or:  quolbrin study [OPTION]...\n";
  text += "An asynchronous cellular automaton on a hexagonal board, in a window.\n";
  if (withStudy)
    text += R"(
quolbrin study runs the program headless once for each board, rule window
and clock, on every core, until each run's fate is known, and writes a CSV row
a run and a picture of them all; 'quolbrin study --help' lists its options.
)";
  text += R"(
Keys: any key leaves the title ("0" for the large board); the arrow keys move
and resize the rule window; Esc asks to quit, Enter then quits and Esc goes
back; Ctrl+C or Pause/Break breaks off, Ctrl+S holds until the next key.
The window's own keys: F11 fullscreen, F12 a screenshot into the current
folder, F9 starts and stops a recording (an animated GIF) into the current
folder, F5 saves the keys so far into a key file there (quolbrin-DATE-TIME.keys,
which --keys-file replays), PageUp and PageDown double and halve the speed.

Options of the window:
)";
  // The headless bit alone splits the table, so each option is listed exactly once and in table
  // order: --scale here, --record-every in the second list although the window does not take it.
  for (const OptionRow& row : kOptions)
    if (!(row.hosts & kHeadlessHost)) AppendHelp(text, row);
  text += "\nOptions (settings of the machine the program runs on):\n";
  for (const OptionRow& row : kOptions)
    if (row.hosts & kHeadlessHost) AppendHelp(text, row);
  return text;
}

// Adjacent literals are joined at compile time, so QUOLBRIN_VERSION must be defined as a string
// literal.
const char* VersionText() { return "quolbrin " QUOLBRIN_VERSION; }
