#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "screen/machine.h"
#include "services/common/key_script.h"
#include "services/common/speed.h"
#include "services/scripted/scripted_machine.h"

// The settings of the machine that the command line chooses; the program
// itself reads nothing.
struct Options {
  bool headless = false;
  bool eightColour = false;
  bool stats = false;
  std::optional<TimeOfDay> clock;
  std::vector<ScriptKey> keys;
  std::optional<std::string> keysFile;  // read into keys before the run ("-": stdin)
  std::optional<std::string> saveKeys;  // the record of the run written there at its end
  std::optional<std::uint64_t> polls;
  std::optional<std::string> screenshot;
  std::optional<std::string> record;  // an animated GIF of the run
  std::uint64_t recordEvery = 40;     // headless: a frame every this many polls
  std::optional<std::string> trace;   // the population as CSV; "-": stdout
  std::uint64_t traceEvery = 1000;    // a row (and a settled check) every this many polls
  bool untilSettled = false;
  bool untilFate = false;
  // The window's.
  std::uint64_t speed = kDefaultSpeed;     // polls per second, or kUnlimitedSpeed
  std::optional<std::uint64_t> fastUntil;  // unlimited until these polls, then `speed`
  int scale = 0;                           // 0: chosen to fit the display
  bool fourByThree = false;
  bool fullscreen = false;
};

struct OptionRow;

struct ParsedCommandLine {
  enum class Action { Run, Help, Version, UsageError } action = Action::Run;
  Options options;
  std::string error;                    // for UsageError: what was wrong, naming it
  std::vector<const OptionRow*> given;  // the options given, in their order
};

// The hosts an option is for, as a set of bits.
enum : unsigned { kHeadlessHost = 1, kWindowHost = 2, kPageHost = 4, kEveryHost = 7 };

// One option of the command line (and of the page's query string). The
// parser, --help, the conflict with --headless and the options that the page
// refuses are all read from the table of these.
struct OptionRow {
  const char* name;   // "--speed"
  const char* value;  // what it takes, as --help names it; nullptr for a flag
  unsigned hosts;     // kHeadlessHost | kWindowHost | kPageHost
  const char* help;   // its lines in --help, joined by '\n'
  // Applies the value ("" for a flag); returns what was wrong, or "".
  std::string (*apply)(ParsedCommandLine& parsed, const std::string& value);
};

// GNU-style: "--polls 5", "--polls=5", "--" ends the options.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The first option given that `host` does not take; nullptr when there is none.
const OptionRow* FirstOptionNotFor(const ParsedCommandLine& parsed, unsigned host);

// A whole number in decimal digits only, up to 2^64 - 1: no sign, no
// spaces, nothing after it.
std::optional<std::uint64_t> ParseCount(const std::string& text);

// "HH:MM:SS" or "HH:MM:SS.cc".
std::optional<TimeOfDay> ParseClock(const std::string& text);

// The settings of every machine, as the options give them. The settled
// check runs when --stats, --until-settled or --trace asks for it, every
// --trace-every polls with a trace and every 1000 without; the trace's CSV
// and the frames are the host's to attach.
MachineSettings MachineSettingsOf(const Options& o);

// --help. `withStudy`: the native program's, which has the study subcommand
// too; the page has none.
std::string HelpText(bool withStudy = false);
const char* VersionText();
