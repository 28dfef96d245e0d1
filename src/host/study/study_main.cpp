#include "host/study/study_main.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/study/clock_list.h"
#include "host/study/study_csv.h"
#include "host/study/study_merge.h"
#include "host/study/study_options.h"
#include "host/study/study_plot.h"
#include "host/study/study_sweep.h"
#include "services/output/atomic_output.h"
#include "services/output/same_file.h"
#include "services/output/temporary_names.h"
#include "services/screenshot/png_writer.h"
#include "services/system/standard_descriptors.h"
#include "services/text/file_message.h"
#include "services/text/printable.h"

namespace {

// The one line of a bad command line and the pointer to help; exit 2.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "quolbrin study: %s\nTry 'quolbrin study --help' for more information.\n",
               Printable(message).c_str());
  return 2;
}

// Standard output: "-", and the CSV without --out.
bool ToStdout(const std::optional<std::string>& path) { return !path || *path == "-"; }

// "cannot write 'FILE': reason", or "cannot write to standard output:
// reason"; false.
bool CannotWrite(const std::optional<std::string>& path, const std::string& error) {
  SayCannot("quolbrin study", "write", FileNamed(nullptr, path.value_or("-"), ToStdout(path)), error);
  return false;
}

// Begins `out` for `path` unless that is standard output; false, reported,
// when no file can be made there.
bool Open(AtomicOutput& out, const std::optional<std::string>& path) {
  std::string error;
  return ToStdout(path) || BeginAtomicOutput(out, *path, error) || CannotWrite(path, error);
}

// `bytes` as the whole of the output begun, or on standard output; false,
// reported, when they cannot all be written.
bool Finish(AtomicOutput& out, const std::optional<std::string>& path, const std::string& bytes) {
  std::string error;
  if (!ToStdout(path)) {
    return (WriteAtomicOutput(out, bytes.data(), bytes.size(), error) && CommitAtomicOutput(out, error)) ||
           CannotWrite(path, error);
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)
    return CannotWrite(path, std::strerror(errno));
  return true;
}

// The figure of `rows` into the output begun for `path`, in the format of
// its name (checked with the options).
bool Plot(AtomicOutput& out, const std::vector<StudyRow>& rows, const std::string& path, FigureKind kind) {
  std::string bytes, error;
  if (!DrawStudyFigure(rows, kind, FigureFormatOf(path).value_or(FigureFormat::Png), bytes, error)) {
    AbortAtomicOutput(out);
    return CannotWrite(path, "the figure could not be drawn: " + error);
  }
  return Finish(out, path, bytes);
}

// Both figures asked for; false when one fails. The windows' figure is
// drawn first always, so that a sweep and --plot-from draw the same bytes.
bool PlotAll(AtomicOutput& plotOut, AtomicOutput& clocksOut, const std::vector<StudyRow>& rows, const StudyOptions& o) {
  bool done = true;
  if (o.plot) done = Plot(plotOut, rows, *o.plot, FigureKind::Windows) && done;
  if (o.plotClocks) done = Plot(clocksOut, rows, *o.plotClocks, FigureKind::Clocks) && done;
  return done;
}

// --plot-from: the picture of a CSV of studies; the exit status. The
// picture's file is begun first, so that one that cannot be made fails
// before a long read.
int PlotFrom(const StudyOptions& o) {
  RemoveTemporariesOnStopSignals();
  AtomicOutput out, clocksOut;
  if ((o.plot && !Open(out, o.plot)) || (o.plotClocks && !Open(clocksOut, o.plotClocks))) return 1;
  std::vector<StudyRow> rows;
  std::string error;
  if (!ReadStudyCsv(*o.plotFrom, rows, error)) return UsageError("--plot-from '" + *o.plotFrom + "': " + error);
  return PlotAll(out, clocksOut, rows, o) ? 0 : 1;
}

// A standard stream that the options read or write and that was closed
// when the study started: one line, true. Nothing would arrive, or be read.
bool NeedsAClosedStream(const StudyOptions& o) {
  const std::string closed = ClosedStreamError(StudyFiles(o), StartedWithout(0), StartedWithout(1));
  if (!closed.empty()) std::fprintf(stderr, "quolbrin study: %s\n", Printable(closed).c_str());
  return !closed.empty();
}

// The exit status of a merge that found runs missing.
constexpr int kRunsMissing = 3;

// The shards that a merge found runs missing from, a line each, then what
// to resubmit.
void SayMissing(const std::vector<MissingShard>& missing, std::uint64_t shards, std::uint64_t runs) {
  std::uint64_t total = 0;
  for (const MissingShard& s : missing) total += s.missing;
  std::fprintf(stderr, "quolbrin study: --merge: %llu of %llu runs missing, nothing written:\n",
               static_cast<unsigned long long>(total), static_cast<unsigned long long>(runs));
  for (const MissingShard& s : missing) {
    std::string some;
    for (const std::uint64_t index : s.some) some += (some.empty() ? "" : ", ") + std::to_string(index);
    if (s.missing > s.some.size()) some += ", ...";
    std::fprintf(stderr, "  shard %llu of %llu: %llu of its %llu runs missing (runs %s)\n",
                 static_cast<unsigned long long>(s.shard), static_cast<unsigned long long>(shards),
                 static_cast<unsigned long long>(s.missing), static_cast<unsigned long long>(s.runs), some.c_str());
  }
  std::fprintf(stderr,
               "quolbrin study: resubmit them with the array's script and options, then merge again: "
               "sbatch --array=%s ...\n",
               ArrayOfShards(missing).c_str());
}

// --merge: the shards' CSVs as the whole sweep's, and its figures; the exit
// status. The outputs are begun first, so that one that cannot be made fails
// before a long read; nothing is written while a run is missing.
int Merge(const StudyOptions& o) {
  RemoveTemporariesOnStopSignals();
  AtomicOutput csvOut, plotOut, clocksOut;
  if (!Open(csvOut, o.out) || (o.plot && !Open(plotOut, o.plot)) || (o.plotClocks && !Open(clocksOut, o.plotClocks)))
    return 1;
  ShardMerge merge;
  StartMerge(merge, o.plan, o.pollsMax);
  std::string error;
  for (const std::string& file : o.mergeFiles)
    if (!MergeShardFile(merge, file, error)) return UsageError(error);
  const std::vector<MissingShard> missing = MissingShards(merge, o.shard.shards);
  if (!missing.empty()) {
    SayMissing(missing, o.shard.shards, merge.outcomes.size());
    return kRunsMissing;
  }
  if (!Finish(csvOut, o.out, MergedCsv(merge))) return 1;
  return PlotAll(plotOut, clocksOut, MergedRows(merge), o) ? 0 : 1;
}

}  // namespace

int StudyMain(const std::vector<std::string>& arguments) {
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  const ParsedStudyOptions parsed = ParseStudyOptions(arguments, online > 0 ? static_cast<unsigned>(online) : 1);
  if (!parsed.error.empty()) return UsageError(parsed.error);
  StudyOptions o = parsed.options;
  if (o.help) {
    const std::string help = StudyHelpText();
    if (StartedWithout(1) || std::fputs(help.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
      std::fputs("quolbrin study: write error on standard output\n", stderr);
      return 1;
    }
    return 0;
  }
  if (NeedsAClosedStream(o)) return 1;
  if (o.plotFrom) return PlotFrom(o);
  std::string error;
  if (o.clockList && !ReadClockList(*o.clockList, o.plan.clocks, error))
    return UsageError("--clock-list '" + *o.clockList + "': " + error);
  if (o.merge) return Merge(o);
  if (!ResolveShard(o.shard, std::getenv("SLURM_ARRAY_TASK_ID"), error)) return UsageError(error);

  // A file that cannot be made fails now, not after the sweep. The children
  // end with _exit, so they never flush or remove these.
  AtomicOutput csvOut, plotOut, clocksOut;
  if (!Open(csvOut, o.out) || (o.plot && !Open(plotOut, o.plot)) || (o.plotClocks && !Open(clocksOut, o.plotClocks)))
    return 1;
  const std::vector<StudyRun> runs = PlanRuns(o.plan, o.shard.shard, o.shard.shards);
  // A scheduler's task says which shard it took, for its log.
  if (o.shard.from != ShardSpec::From::Command)
    std::fprintf(stderr, "quolbrin study: %s: %zu of the sweep's %llu runs\n", ShardTaken(o.shard).c_str(), runs.size(),
                 static_cast<unsigned long long>(RunCount(o.plan)));
  const SweepResult sweep = RunSweep(runs, SweepSettings{o.pollsMax, o.jobs, !o.quiet});
  // From here on a stop signal ends the study where it is, in the CSV or a
  // figure, and takes their unfinished files with it.
  RemoveTemporariesOnStopSignals();
  std::string csv = StudyCsvHeader();
  std::vector<StudyRow> rows;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (!sweep.done[i]) continue;
    csv += StudyCsvRow(runs[i], sweep.outcomes[i], o.pollsMax);
    rows.push_back({runs[i], sweep.outcomes[i], o.pollsMax});
  }
  int status = 0;
  if (!sweep.error.empty()) {
    std::fprintf(stderr, "quolbrin study: %s; the sweep stopped after %zu of %zu runs\n", sweep.error.c_str(),
                 rows.size(), runs.size());
    status = 1;
  } else if (sweep.signal != 0) {
    if (!o.quiet)
      std::fprintf(stderr, "quolbrin study: stopped by %s after %zu of %zu runs\n", strsignal(sweep.signal),
                   rows.size(), runs.size());
    status = 128 + sweep.signal;
  }
  if (!Finish(csvOut, o.out, csv) && status == 0) status = 1;
  // No picture of a partial sweep: the output begun is removed.
  if (status == 0 && !PlotAll(plotOut, clocksOut, rows, o)) status = 1;
  return status;
}
