#include "host/study/study_options.h"

#include "host/study/clock_list.h"
#include "host/study/study_plot.h"
#include "services/common/command_line.h"
#include "services/common/printable.h"
#include "services/output/same_file.h"

namespace {

// "L-H[,L-H...]": windows within 1..6, each once.
bool ParseWindows(const std::string& text, std::vector<StudyWindow>& windows, std::string& error) {
  if (text == "all") {
    windows = AllWindows();
    return true;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const bool shaped =
        item.size() == 3 && item[1] == '-' && item[0] >= '0' && item[0] <= '9' && item[2] >= '0' && item[2] <= '9';
    const StudyWindow w{shaped ? item[0] - '0' : 0, shaped ? item[2] - '0' : 0};
    if (!shaped) {
      error = "--windows: not 'all' or windows L-H: " + Quoted(item);
      return false;
    }
    if (w.low < 1 || w.high > 6 || w.low > w.high) {
      error = "--windows: no such window, 1 <= L <= H <= 6: " + Quoted(item);
      return false;
    }
    for (const StudyWindow& seen : windows)
      if (seen == w) {
        error = "--windows: window " + Quoted(item) + " given twice";
        return false;
      }
    windows.push_back(w);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

}  // namespace

ParsedStudyOptions ParseStudyOptions(const std::vector<std::string>& arguments, unsigned cores) {
  ParsedStudyOptions result;
  StudyOptions& o = result.options;
  o.jobs = cores == 0 ? 1 : cores;
  o.plan.radii = {18, 30};
  o.plan.windows = AllWindows();
  std::uint64_t clockCount = 10, seed = 1;
  bool clocksGiven = false, seedGiven = false;
  std::vector<std::string> runOptions;  // given, and meaningless with --plot-from
  auto fail = [&](std::string message) {
    result.error = std::move(message);
    return result;
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> value;
    if (name == "--") {
      o.mergeFiles.insert(o.mergeFiles.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());
      break;
    }
    if (name.rfind("--", 0) != 0) {
      o.mergeFiles.push_back(name);
      continue;
    }
    if (const auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    static const char* const kValued[] = {"--radius",     "--windows",   "--clocks",      "--seed",
                                          "--clock-list", "--polls-max", "--jobs",        "--shard",
                                          "--out",        "--plot",      "--plot-clocks", "--plot-from"};
    bool takesValue = false;
    for (const char* v : kValued) takesValue = takesValue || name == v;
    const bool flag = name == "--quiet" || name == "--help" || name == "--merge";
    if (!takesValue && !flag) return fail("unknown option " + Quoted(name));
    if (flag && value) return fail("option '" + name + "' takes no value");
    if (takesValue && !value) {
      if (i + 1 >= arguments.size()) return fail("option '" + name + "' needs a value");
      value = arguments[++i];
    }
    if (name != "--plot" && name != "--plot-clocks" && name != "--plot-from" && name != "--quiet" && name != "--help" &&
        name != "--merge")
      runOptions.push_back(name);
    if (name == "--help") {
      o.help = true;
    } else if (name == "--quiet") {
      o.quiet = true;
    } else if (name == "--merge") {
      o.merge = true;
    } else if (name == "--radius") {
      if (*value == "18")
        o.plan.radii = {18};
      else if (*value == "30")
        o.plan.radii = {30};
      else if (*value == "both")
        o.plan.radii = {18, 30};
      else
        return fail("--radius: not 18, 30 or both: " + Quoted(*value));
    } else if (name == "--windows") {
      o.plan.windows.clear();
      if (!ParseWindows(*value, o.plan.windows, result.error)) return result;
    } else if (name == "--clocks") {
      const auto n = ParseCount(*value);
      if (!n || *n < 1 || *n > kMostClocks)
        return fail("--clocks: not a count from 1 to " + std::to_string(kMostClocks) + ": " + Quoted(*value));
      clockCount = *n;
      clocksGiven = true;
    } else if (name == "--seed") {
      const auto n = ParseCount(*value);
      if (!n) return fail("--seed: not a whole number from 0 to 2^64 - 1: " + Quoted(*value));
      seed = *n;
      seedGiven = true;
    } else if (name == "--clock-list") {
      if (value->empty()) return fail("--clock-list: needs a file name");
      o.clockList = *value;
    } else if (name == "--polls-max") {
      const auto n = ParseCount(*value);
      if (!n || *n < 1) return fail("--polls-max: not a count of polls from 1: " + Quoted(*value));
      o.pollsMax = *n;
    } else if (name == "--jobs") {
      const auto n = ParseCount(*value);
      if (!n || *n < 1 || *n > 4096)
        return fail("--jobs: not a number of runs at once from 1 to 4096: " + Quoted(*value));
      o.jobs = static_cast<unsigned>(*n);
    } else if (name == "--shard") {
      if (!ParseShard(*value, o.shard, result.error)) return result;
    } else if (name == "--out" || name == "--plot" || name == "--plot-clocks" || name == "--plot-from") {
      if (value->empty()) return fail(name + ": needs a file name");
      (name == "--out"           ? o.out
       : name == "--plot"        ? o.plot
       : name == "--plot-clocks" ? o.plotClocks
                                 : o.plotFrom) = *value;
    }
  }
  if (o.help) return result;
  if (!o.mergeFiles.empty() && !o.merge) return fail("unexpected argument " + Quoted(o.mergeFiles.front()));
  if (o.merge && o.mergeFiles.empty()) return fail("--merge: needs the shards' CSV files after the options");
  if (o.merge && o.plotFrom) return fail("--merge: not with --plot-from");
  // Before the clock list is read or anything runs. Without --out the CSV
  // of a sweep goes to standard output.
  std::vector<NamedFile> files;
  if (o.clockList) files.push_back({"--clock-list", *o.clockList, false});
  if (o.plotFrom) files.push_back({"--plot-from", *o.plotFrom, false});
  for (const std::string& shard : o.mergeFiles) files.push_back({"--merge", shard, false});
  if (o.out || !o.plotFrom) files.push_back({o.out ? "--out" : "the CSV (no --out)", o.out.value_or("-"), true});
  if (o.plot) files.push_back({"--plot", *o.plot, true});
  if (o.plotClocks) files.push_back({"--plot-clocks", *o.plotClocks, true});
  if (std::string clash = SameFileError(files); !clash.empty()) return fail(std::move(clash));
  // Standard input can be read once: by a shard's file or the clock list.
  const NamedFile* stdinput = nullptr;
  for (const NamedFile& f : files) {
    if (!o.merge || f.writes || f.path != "-") continue;
    if (stdinput) return fail(stdinput->option + " and " + f.option + " both read standard input");
    stdinput = &f;
  }
  // Refused before any run: a figure whose bytes do not match its name.
  for (const auto& [option, path] : {std::pair{"--plot", o.plot}, std::pair{"--plot-clocks", o.plotClocks}})
    if (path && !FigureFormatOf(*path))
      return fail(std::string(option) + ": not a .png, .svg or .pdf file: " + Quoted(*path));
  if (o.plotFrom) {
    if (!o.plot && !o.plotClocks) return fail("--plot-from: needs --plot or --plot-clocks FILE to draw into");
    if (!runOptions.empty()) return fail("option '" + runOptions.front() + "' is for a sweep, not with --plot-from");
    return result;
  }
  // Refused rather than marked in the CSV: a row whose board never reached
  // its window would describe a run that its keys column does not make.
  for (const StudyWindow& w : o.plan.windows)
    if (o.pollsMax < WindowPolls(w))
      return fail("--polls-max: " + std::to_string(o.pollsMax) + " is below the " + std::to_string(WindowPolls(w)) +
                  " polls that the keys of the window [" + std::to_string(w.low) + ", " + std::to_string(w.high) +
                  "] need to set it");
  if (o.clockList && (clocksGiven || seedGiven))
    return fail(std::string("--clock-list: not with ") + (clocksGiven ? "--clocks" : "--seed"));
  if (!o.clockList) o.plan.clocks = GeneratedClocks(clockCount, seed);
  return result;
}

std::string StudyHelpText() {
  return R"(Usage: quolbrin study [OPTION]...
  or:  quolbrin study --merge [OPTION]... FILE...
Runs the program headless once for each board, rule window and clock, until
the board has settled or --polls-max polls, and writes one CSV row a run.
Each run types its board's key at the title, then the keys that take the
window from [1, 2] to its own: the row's keys column, so that
  quolbrin --headless --clock C --keys K --polls P --screenshot F
shows the board that the row counts (P: its polls column).

      --radius 18|30|both  the boards (default both)
      --windows all|L-H[,L-H...]
                           rule windows, 1 <= L <= H <= 6 (default all 21)
      --clocks N           N clocks drawn from --seed (default 10)
      --seed S             the clocks' seed (default 1): SplitMix64 from S,
                           each output modulo 8640000 as hundredths of a day
      --clock-list FILE    the clocks instead, one HH:MM:SS[.cc] a line, at
                           most 1000000 (- reads standard input)
      --polls-max N        the longest run, in polls (default 100000000); at
                           least the polls that the keys need to set every
                           window: 1 for [1, 2], 5 for [1, 6], 7 for [6, 6]
      --jobs J             runs at once, each in a process of its own
                           (default: the number of cores); the output does
                           not depend on it
      --shard I/N          only the runs whose index is I - 1 modulo N
      --shard slurm/N      I from SLURM_ARRAY_TASK_ID, an array 1-N; N from
                           the command, so that --array=3,7 runs shards 3, 7
      --shard index:I/N    I counted from 0: an array 0-(N-1), a Kubernetes
                           JOB_COMPLETION_INDEX, HTCondor's $(Process)
      --merge              merge the shards' CSVs FILE... (- reads standard
                           input) into the whole sweep's, given the sweep's
                           options and --shard's N; runs missing: they are
                           listed by shard, nothing is written, exit 3
      --out FILE           the CSV (default, and -: standard output)
      --plot FILE          the figure of the results by window: FILE.png,
                           FILE.svg or FILE.pdf (-: a PNG on standard output)
      --plot-clocks FILE   the figure of every run, windows x clocks
      --plot-from FILE.csv draw the figures from a CSV of studies instead of
                           running (at most 256 MiB, a row at most 4096
                           bytes; - reads standard input)
      --quiet              no progress on standard error
      --help               show this help and exit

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
