/*
 * Turns the arguments of the study command into StudyOptions or a one-line error. The table
 * kStudyRows drives both the parser and the help: a row's function checks its own value, stores it
 * and returns an empty string when it is good. ParseStudyOptions sets defaults, lets the table
 * overwrite them, then has CheckStudyOptions apply the rules between options, which can only be
 * judged once the whole line is read. StudyFiles names what a command line reads and writes, so
 * that clashes and closed streams are found before any work starts.
 */
#include "host/study/study_options.h"

#include <utility>

#include "host/study/clock_list.h"
#include "host/study/study_plot.h"
#include "services/options/option_values.h"
#include "services/output/same_file.h"
#include "services/text/printable.h"

namespace {

// The table passes its target as void*. The cast holds because ParseStudyOptions binds kStudyRows
// to a StudyOptions; binding these rows to another type would break each of them.
StudyOptions& Study(void* fields) { return *static_cast<StudyOptions*>(fields); }

// "L-H[,L-H...]": windows within 1..6, each once.
std::string ParseWindows(const std::string& text, std::vector<StudyWindow>& windows) {
  if (text == "all") {
    windows = AllWindows();
    return "";
  }
  // Drops the default, which is already all the windows; otherwise the first item would be refused
  // as given twice.
  windows.clear();
  std::size_t start = 0;
  // Takes one item up to the next comma a pass, and the item without a comma is the last. Empty
  // items are not skipped: "1-2," gives "1-2" and then "", which fails the shape test.
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // One digit, a dash, one digit. The size is tested first, so that the indexing after it stays
    // inside the item.
    const bool shaped =
        item.size() == 3 && item[1] == '-' && item[0] >= '0' && item[0] <= '9' && item[2] >= '0' && item[2] <= '9';
    // An item of the wrong shape may be too short to index, so it gets zeros here and is refused
    // on the next line.
    const StudyWindow w{shaped ? item[0] - '0' : 0, shaped ? item[2] - '0' : 0};
    if (!shaped) return "--windows: not 'all' or windows L-H: " + Quoted(item);
    // Well-shaped items still fail here: "2-7" for its upper end, "3-2" for its order, "0-4" for
    // its lower end.
    if (w.low < 1 || w.high > 6 || w.low > w.high)
      return "--windows: no such window, 1 <= L <= H <= 6: " + Quoted(item);
    // At most 21 different windows can get this far, so a plain search is enough.
    for (const StudyWindow& seen : windows)
      if (seen == w) return "--windows: window " + Quoted(item) + " given twice";
    windows.push_back(w);
    if (comma == std::string::npos) return "";
    start = comma + 1;
  }
}

// A sweep's options (kSweepHost) mean nothing to --plot-from, which draws
// what a sweep wrote; the figures' and the study's own are for both.
constexpr unsigned kEither = kSweepHost | kPlotHost;

// As --help lists them.
const OptionRow kStudyRows[] = {
    {"--radius", "18|30|both", kSweepHost, "the boards (default both)",
     [](void* f, const std::string& v) -> std::string {
       // Only these three spellings get through, so the choice below can take whatever is neither
       // 18 nor 30 as both.
       if (v != "18" && v != "30" && v != "both") return "--radius: not 18, 30 or both: " + Quoted(v);
       Study(f).plan.radii = v == "18" ? std::vector<int>{18} : v == "30" ? std::vector<int>{30} : std::vector{18, 30};
       return "";
     }},
    {"--windows", "all|L-H[,L-H...]", kSweepHost, "rule windows, 1 <= L <= H <= 6 (default all 21)",
     [](void* f, const std::string& v) { return ParseWindows(v, Study(f).plan.windows); }},
    {"--clocks", "N", kSweepHost, "N clocks drawn from --seed (default 10)",
     [](void* f, const std::string& v) -> std::string {
       const std::optional<std::uint64_t> n = ParseCount(v);
       // n is tested before it is read, since ParseCount gives no value for text that is not a
       // count.
       if (!n || *n < 1 || *n > kMostClocks)
         return "--clocks: not a count from 1 to " + std::to_string(kMostClocks) + ": " + Quoted(v);
       Study(f).clocks = *n;
       return "";
     }},
    {"--seed", "S", kSweepHost,
     "the clocks' seed (default 1): SplitMix64 from S,\n"
     "each output modulo 8640000 as hundredths of a day",
     [](void* f, const std::string& v) -> std::string {
       const std::optional<std::uint64_t> n = ParseCount(v);
       // Zero is a seed like any other, so unlike the other counts this one has no lower bound to
       // check.
       if (!n) return "--seed: not a whole number from 0 to 2^64 - 1: " + Quoted(v);
       Study(f).seed = *n;
       return "";
     }},
    {"--clock-list", "FILE", kSweepHost,
     "the clocks instead, one HH:MM:SS[.cc] a line, at\n"
     "most 1000000 (- reads standard input)",
     [](void* f, const std::string& v) -> std::string {
       if (v.empty()) return "--clock-list: needs a file name";
       Study(f).clockList = v;
       return "";
     }},
    {"--polls-max", "N", kSweepHost,
     "the longest run, in polls (default 100000000); at\n"
     "least the polls that the keys need to set every\n"
     "window: 1 for [1, 2], 5 for [1, 6], 7 for [6, 6]",
     [](void* f, const std::string& v) -> std::string {
       const std::optional<std::uint64_t> n = ParseCount(v);
       // Only zero is refused here. The real lower bound depends on the windows, and --windows may
       // come later on the line, so it waits for CheckStudyOptions.
       if (!n || *n < 1) return "--polls-max: not a count of polls from 1: " + Quoted(v);
       Study(f).pollsMax = *n;
       return "";
     }},
    {"--jobs", "J", kSweepHost,
     "runs at once, each in a process of its own\n"
     "(default: the number of cores); the output does\n"
     "not depend on it",
     [](void* f, const std::string& v) -> std::string {
       const std::optional<std::uint64_t> n = ParseCount(v);
       // The upper bound also makes the narrowing to unsigned below exact.
       if (!n || *n < 1 || *n > 4096) return "--jobs: not a number of runs at once from 1 to 4096: " + Quoted(v);
       Study(f).jobs = static_cast<unsigned>(*n);
       return "";
     }},
    {"--shard", "I/N|slurm/N|index:I/N", kSweepHost,
     "only the runs whose index is I - 1 modulo N;\n"
     "slurm/N: I is SLURM_ARRAY_TASK_ID (an array 1-N)\n"
     "and N the command's, so that --array=3,7 runs\n"
     "shards 3 and 7; index:I/N: I counted from 0 (an\n"
     "array 0-(N-1), JOB_COMPLETION_INDEX, $(Process))",
     [](void* f, const std::string& v) {
       // The error text alone carries the verdict. The shard's own number may still be open after
       // this, as with slurm/N: StudyMain settles it with ResolveShard, and only when it is not
       // merging, since a merge uses just N.
       std::string error;
       ParseShard(v, Study(f).shard, error);
       return error;
     }},
    {"--merge", nullptr, kSweepHost,
     "merge the shards' CSVs FILE... (- reads standard\n"
     "input) into the whole sweep's, given the sweep's\n"
     "options and --shard's N; runs missing: they are\n"
     "listed by shard, nothing is written, exit 3",
     [](void* f, const std::string&) { return SetFlag(Study(f).merge); }},
    {"--out", "FILE", kSweepHost, "the CSV (default, and -: standard output)",
     [](void* f, const std::string& v) { return SetOutputName(Study(f).out, "--out", v); }},
    {"--plot", "FILE", kEither,
     "the figure of the results by window: FILE.png,\n"
     "FILE.svg or FILE.pdf (-: a PNG on standard output)",
     [](void* f, const std::string& v) { return SetOutputName(Study(f).plot, "--plot", v); }},
    {"--plot-clocks", "FILE", kEither,
     "the figure of every run, windows x clocks (past 800\n"
     "clocks, consecutive ones share a column)",
     [](void* f, const std::string& v) { return SetOutputName(Study(f).plotClocks, "--plot-clocks", v); }},
    {"--plot-from", "FILE.csv", kEither,
     "draw the figures from a CSV of studies instead of\n"
     "running (at most 256 MiB, a row at most 4096\n"
     "bytes; - reads standard input)",
     [](void* f, const std::string& v) { return SetFileName(Study(f).plotFrom, "--plot-from", v); }},
    {"--quiet", nullptr, kEither, "no progress on standard error",
     [](void* f, const std::string&) { return SetFlag(Study(f).quiet); }},
    {"--help", nullptr, kEither, "show this help and exit",
     [](void* f, const std::string&) { return SetFlag(Study(f).help); }},
};

// Built on the first call and then shared by the parser and the help, so both work from the same
// rows.
const OptionTable& StudyOptionTable() {
  static const OptionTable table = JoinOptionRows({kStudyRows});
  return table;
}

// The checks between options, once each has been read.
std::string CheckStudyOptions(const ParsedCommandLine& parsed, StudyOptions& o) {
  // Stored before anything else, because StudyFiles below lists the merged files from here.
  o.mergeFiles = parsed.operands;
  if (!o.merge && !o.mergeFiles.empty()) return "unexpected argument " + Quoted(o.mergeFiles.front());
  if (o.merge && o.mergeFiles.empty()) return "--merge: needs the shards' CSV files after the options";
  // Before the clock list is read or anything runs. Without --out the CSV
  // of a sweep goes to standard output.
  const std::vector<NamedFile> files = StudyFiles(o);
  // Returns the first clash between the files, with a CSV bound for standard output counted as
  // "-".
  if (std::string clash = SameFileError(files); !clash.empty()) return clash;
  // Standard input can be read once: by a shard's file or the clock list.
  const NamedFile* stdinput = nullptr;
  for (const NamedFile& f : files) {
    // Only inputs named "-" matter here, as an output of that name is standard output. For
    // example, --merge with --clock-list - and an operand - is refused, since the second reader
    // would find the input used up.
    if (!o.merge || f.writes || f.path != "-") continue;
    if (stdinput) return stdinput->option + " and " + f.option + " both read standard input";
    stdinput = &f;
  }
  // Refused before any run: a figure whose bytes do not match its name.
  for (const auto& [option, path] : {std::pair{"--plot", o.plot}, std::pair{"--plot-clocks", o.plotClocks}})
    if (path && !FigureFormatOf(*path))
      return std::string(option) + ": not a .png, .svg or .pdf file: " + Quoted(*path);
  // A drawing ends its checks in this branch: the window and clock rules below concern a sweep's
  // plan, which it does not use.
  if (o.plotFrom) {
    if (!o.plot && !o.plotClocks) return "--plot-from: needs --plot or --plot-clocks FILE to draw into";
    // Refuses the options marked for kSweepHost alone, such as --out, --merge and --seed; those
    // marked kEither pass.
    if (const OptionRow* sweep = FirstOptionNotFor(parsed, kPlotHost))
      return "option '" + std::string(sweep->name) + "' is for a sweep, not with --plot-from";
    return "";
  }
  // Refused rather than marked in the CSV: a row whose board never reached
  // its window would describe a run that its keys column does not make.
  for (const StudyWindow& w : o.plan.windows)
    if (o.pollsMax < WindowPolls(w))
      return "--polls-max: " + std::to_string(o.pollsMax) + " is below the " + std::to_string(WindowPolls(w)) +
             " polls that the keys of the window [" + std::to_string(w.low) + ", " + std::to_string(w.high) +
             "] need to set it";
  // Asks the command line itself, because o.clocks and o.seed hold their defaults when not given
  // and cannot tell.
  const bool clocksGiven = OptionGiven(parsed, "--clocks");
  if (o.clockList && (clocksGiven || OptionGiven(parsed, "--seed")))
    return std::string("--clock-list: not with ") + (clocksGiven ? "--clocks" : "--seed");
  // Drawn only now, as --clocks and --seed may come in either order. With a list, the plan's
  // clocks are left for StudyMain to fill from the file, after these checks have passed.
  if (!o.clockList) o.plan.clocks = GeneratedClocks(o.clocks, o.seed);
  return "";
}

}  // namespace

// Pairs each file with the option that named it, for messages, and with whether it is written.
// CheckStudyOptions relies on mergeFiles being filled before it calls this.
std::vector<NamedFile> StudyFiles(const StudyOptions& o) {
  std::vector<NamedFile> files;
  if (o.clockList) files.push_back({"--clock-list", *o.clockList, false});
  if (o.plotFrom) files.push_back({"--plot-from", *o.plotFrom, false});
  for (const std::string& shard : o.mergeFiles) files.push_back({"--merge", shard, false});
  // A sweep or a merge writes a CSV even without --out, so it is listed as "-" then; --plot -
  // beside it thus shows up as a second output to the same place. With --plot-from and no --out
  // there is no CSV to list.
  if (o.out || !o.plotFrom) files.push_back({o.out ? "--out" : "the CSV (no --out)", o.out.value_or("-"), true});
  if (o.plot) files.push_back({"--plot", *o.plot, true});
  if (o.plotClocks) files.push_back({"--plot-clocks", *o.plotClocks, true});
  return files;
}

// Never fails by itself: the caller has to look at error before using the options, which may be
// half filled when it is set.
ParsedStudyOptions ParseStudyOptions(const std::vector<std::string>& arguments, unsigned cores) {
  ParsedStudyOptions result;
  StudyOptions& o = result.options;
  // A core count of 0 would mean no runs at once, so it becomes 1. This and the two defaults below
  // must be set before parsing, which overwrites them.
  o.jobs = cores == 0 ? 1 : cores;
  o.plan.radii = {18, 30};
  o.plan.windows = AllWindows();
  const ParsedCommandLine parsed =
      ParseCommandLine(StudyOptionTable(), arguments, {{kStudyRows, &o}}, CommandOperands::Taken);
  // With --help the checks between options are skipped, so "--merge --help" shows the help
  // although no file is named. The plan then has no clocks drawn, which does no harm as StudyMain
  // returns after printing.
  if (parsed.action == ParsedCommandLine::Action::UsageError)
    result.error = parsed.error;
  else if (!o.help)
    result.error = CheckStudyOptions(parsed, o);
  return result;
}

// The options in the middle come from the table, so a new row shows up by itself; the text around
// them is fixed and has to be kept in step with the CSV's columns and the exit statuses by hand.
std::string StudyHelpText() {
  return R"(Usage: quolbrin study [OPTION]...
  or:  quolbrin study --merge [OPTION]... FILE...
Runs the program headless once for each board, rule window and clock, until
its fate is known (died, settled or cycling) or for --polls-max polls, and
writes one CSV row a run.
Each run types its board's key at the title, then the keys that take the
window from [1, 2] to its own: the row's keys column, so that
  quolbrin --headless --clock C --keys K --polls P --screenshot F
shows the board that the row counts (P: its polls column).

)" + OptionsHelp(StudyOptionTable(), kSweepHost | kPlotHost) +
         R"(
Columns: run,radius,low,high,clock,keys,settled,settled_at,polls,live,
colour1,...,colour6,fate,fate_at,period,flickering,cells,sweeps,polls_max.
The board is checked every 1000 polls; settled_at is the first check at which
no pick can change the grid or the screen any more, sweeps is settled_at /
cells and polls_max the sweep's. A run stops once its fate is known: died,
settled, or cycling (it repeats exactly, every `period` polls from fate_at,
with `flickering` cells changing); open: none known after --polls-max polls.
SIGINT stops the sweep: the rows finished so far are written, exit 130.
)";
}
