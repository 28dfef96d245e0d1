#pragma once
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "screen/machine.h"
#include "services/keys/key_script.h"
#include "services/text/parse_values.h"
#include "services/view/recording_view.h"

// What every front end reads of the command line (or of the page's query
// string): the machine's settings, the run's files and its end. A front
// end's own rows write a struct of its own (OptionFields); the program
// itself reads nothing.
struct Options {
  bool eightColour = false;
  bool stats = false;
  std::optional<TimeOfDay> clock;
  std::vector<ScriptKey> keys;
  std::optional<std::string> keysFile;  // read into keys before the run ("-": stdin)
  std::optional<std::string> saveKeys;  // the record of the run written there at its end
  std::optional<std::uint64_t> polls;
  std::optional<std::string> screenshot;
  ScreenCrop screenshotCrop = ScreenCrop::Whole;  // of --screenshot and the window's F12
  std::optional<std::string> record;              // an animated GIF of the run
  ScreenCrop recordCrop = ScreenCrop::Whole;      // of --record and the window's F9
  int recordScale = 0;                            // 1 to 8; 0: the format's default
  double recordSpeed = 1;                         // the recording plays this many times as fast as the run
  std::uint64_t recordQuietCs = 0;                // no frame held longer; 0: as long as it lasted
  std::optional<std::string> trace;               // the population as CSV; "-": stdout
  std::uint64_t traceEvery = 1000;                // a row (and a settled check) every this many polls
  bool untilSettled = false;
  bool untilFate = false;
};

struct OptionRow;

struct ParsedCommandLine {
  enum class Action { Run, Help, Version, UsageError } action = Action::Run;
  Options options;                      // the shared rows' (SharedOptionRows)
  std::string error;                    // for UsageError: what was wrong, naming it
  std::vector<const OptionRow*> given;  // the options given, in their order
  // For a command that takes operands: the arguments that are no options,
  // and every one after "--", in their order.
  std::vector<std::string> operands;
};

// Whether a command takes operands besides its options ("quolbrin study
// --merge FILE..."); where it takes none, each is an unexpected argument.
enum class CommandOperands { None, Taken };

// The front ends an option is for, as a set of bits. The study's table of
// its own tells its sweep from its drawing of a CSV (--plot-from) so.
enum : unsigned { kHeadlessHost = 1, kWindowHost = 2, kPageHost = 4, kEveryHost = 7, kSweepHost = 8, kPlotHost = 16 };

// One option of the command line (and of the page's query string), as the
// front end that takes it declares it in its own folder, over a struct of
// its own; the rows that every front end reads are common's
// (SharedOptionRows), over the ParsedCommandLine.
struct OptionRow {
  const char* name;   // "--speed"
  const char* value;  // what it takes, as --help names it; nullptr for a flag
  unsigned hosts;     // kHeadlessHost | kWindowHost | kPageHost
  const char* help;   // its lines in --help, joined by '\n'
  // Applies the value ("" for a flag) to `fields`, the struct of the rows
  // that this one is declared with (OptionFields); returns what was wrong,
  // or "".
  std::string (*apply)(void* fields, const std::string& value);
  // The row that --help lists this one after, for one that qualifies
  // another front end's option ("--record-every" after "--record");
  // nullptr: in its own front end's order.
  const char* follows = nullptr;
};

// The one table of options, read by the parser, --help, the conflict with
// --headless and the page's refusals: every front end's rows, in the order
// --help lists them.
using OptionTable = std::vector<const OptionRow*>;

// The table of `parts` in their order, each row that follows another moved
// to just after it.
OptionTable JoinOptionRows(std::initializer_list<std::span<const OptionRow>> parts);

// A front end's rows and the struct of its own that they write, as a parse
// is handed them; the shared rows write the parse's own result.
struct OptionFields {
  std::span<const OptionRow> rows;
  void* fields;
};

// GNU-style: "--polls 5", "--polls=5", "--" ends the options. `own`: the
// structs of the front ends' rows in `table`; a row given whose struct is
// not among them is a usage error, as an unknown one would be.
ParsedCommandLine ParseCommandLine(const OptionTable& table, const std::vector<std::string>& arguments,
                                   std::initializer_list<OptionFields> own = {},
                                   CommandOperands operands = CommandOperands::None);

// Whether the option `name` ("--keys") was given.
bool OptionGiven(const ParsedCommandLine& parsed, const char* name);

// The first option given that `host` does not take; nullptr when there is none.
const OptionRow* FirstOptionNotFor(const ParsedCommandLine& parsed, unsigned host);

// --help: the options of the window (those that the headless machine does
// not take), then the others. `withStudy`: the native program's, which has
// the study subcommand too; the page has none.
std::string HelpText(const OptionTable& table, bool withStudy = false);
// The --help lines of the options of `table` that `host` takes, in the
// table's order.
std::string OptionsHelp(const OptionTable& table, unsigned host);
const char* VersionText();
