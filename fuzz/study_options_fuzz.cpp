// The study's options on arbitrary arguments (the input split at NUL bytes):
// the parser never reads outside its arguments nor any file, never refuses
// without a message, keeps every value within the limits that --help gives,
// and the options it accepts mean the same written back as a command line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "arguments.h"
#include "check.h"
#include "host/study/clock_list.h"
#include "host/study/study_options.h"
#include "host/study/study_plot.h"

namespace {

// Both parses get this one core count, so nothing they derive from it can differ between them or
// between the machines the check runs on.
constexpr unsigned kCores = 8;

// Builds the arguments from the parsed values, not from the original ones, so limits and shard are
// spelled out even where the input left them to a default. Each value is joined to its option by
// "=", which keeps a value that begins with a dash from standing as an argument of its own.
std::vector<std::string> WrittenBack(const StudyOptions& o) {
  std::vector<std::string> arguments;
  if (o.quiet) arguments.push_back("--quiet");
  if (o.plot) arguments.push_back("--plot=" + *o.plot);
  if (o.plotClocks) arguments.push_back("--plot-clocks=" + *o.plotClocks);
  if (o.plotFrom) {
    // The sweep's options are left out after --plot-from, so whatever must survive alongside it
    // has to be pushed before this return.
    arguments.push_back("--plot-from=" + *o.plotFrom);
    return arguments;
  }
  if (o.out) arguments.push_back("--out=" + *o.out);
  // Reading radii[0] needs a list that is not empty, which the caller has checked by then: {18}
  // gives --radius=18, {18, 30} gives --radius=both.
  arguments.push_back(o.plan.radii.size() == 2 ? "--radius=both" : "--radius=" + std::to_string(o.plan.radii[0]));
  std::string windows;
  for (const StudyWindow& w : o.plan.windows)
    windows += (windows.empty() ? "" : ",") + std::to_string(w.low) + "-" + std::to_string(w.high);
  // Windows [2, 3] and [3, 5] arrive here as "2-3,3-5", in the plan's order.
  arguments.push_back("--windows=" + windows);
  if (o.clockList) arguments.push_back("--clock-list=" + *o.clockList);
  arguments.push_back("--polls-max=" + std::to_string(o.pollsMax));
  arguments.push_back("--jobs=" + std::to_string(o.jobs));
  const std::string n = std::to_string(o.shard.shards);
  // The form the shard was given in is kept, since the comparison covers `from` as well as the
  // numbers.
  switch (o.shard.from) {
    case ShardSpec::From::Command: arguments.push_back("--shard=" + std::to_string(o.shard.shard) + "/" + n); break;
    case ShardSpec::From::Slurm: arguments.push_back("--shard=slurm/" + n); break;
    case ShardSpec::From::Index: arguments.push_back("--shard=index:" + std::to_string(o.shard.index) + "/" + n); break;
  }
  if (o.merge) {
    arguments.push_back("--merge");
    // Ends the options, so that a file name beginning with a dash still reads as an operand; only
    // the files may follow.
    arguments.push_back("--");
    arguments.insert(arguments.end(), o.mergeFiles.begin(), o.mergeFiles.end());
  }
  return arguments;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> arguments = fuzz::ArgumentsOf(data, size);
  const ParsedStudyOptions parsed = ParseStudyOptions(arguments, kCores);
  if (!parsed.error.empty()) return 0;
  const StudyOptions& o = parsed.options;
  if (o.help) return 0;
  FUZZ_CHECK(!o.out || !o.out->empty());
  FUZZ_CHECK(!o.plot || !o.plot->empty());
  FUZZ_CHECK(!o.clockList || !o.clockList->empty());
  FUZZ_CHECK(!o.plotFrom || o.plot || o.plotClocks, "--plot-from without a figure");
  // A figure is named for a format that the library writes.
  FUZZ_CHECK(!o.plot || FigureFormatOf(*o.plot), "--plot %s", o.plot->c_str());
  FUZZ_CHECK(!o.plotClocks || FigureFormatOf(*o.plotClocks), "--plot-clocks %s", o.plotClocks->c_str());
  FUZZ_CHECK(o.plan.radii.size() == 1 || o.plan.radii.size() == 2);
  for (const int radius : o.plan.radii) FUZZ_CHECK(radius == 18 || radius == 30);
  // With 1 <= low <= high <= 6 there are 6 + 5 + 4 + 3 + 2 + 1 = 21 different windows, and the
  // loop below rules out repeats.
  FUZZ_CHECK(!o.plan.windows.empty() && o.plan.windows.size() <= 21);
  for (std::size_t i = 0; i < o.plan.windows.size(); ++i) {
    const StudyWindow& w = o.plan.windows[i];
    FUZZ_CHECK(w.low >= 1 && w.low <= w.high && w.high <= 6, "window [%d, %d]", w.low, w.high);
    for (std::size_t j = 0; j < i; ++j) FUZZ_CHECK(!(o.plan.windows[j] == w), "window [%d, %d] twice", w.low, w.high);
  }
  // A clock list is the caller's to read; the options read no file.
  if (!o.plotFrom) {
    FUZZ_CHECK(o.clockList ? o.plan.clocks.empty() : !o.plan.clocks.empty() && o.plan.clocks.size() <= kMostClocks);
  }
  FUZZ_CHECK(o.pollsMax >= 1 && o.jobs >= 1 && o.jobs <= 4096);
  // slurm/N takes its shard from the environment when it runs.
  const bool fromSlurm = o.shard.from == ShardSpec::From::Slurm;
  // Shards count from 1: of four, 1 to 4 pass, 0 and 5 fail.
  FUZZ_CHECK(o.shard.shards >= 1 &&
             (fromSlurm ? o.shard.shard == 0 : o.shard.shard >= 1 && o.shard.shard <= o.shard.shards));
  FUZZ_CHECK(o.merge ? !o.mergeFiles.empty() : o.mergeFiles.empty(), "operands without --merge");

  // Comes after the checks above because WrittenBack relies on them.
  const ParsedStudyOptions again = ParseStudyOptions(WrittenBack(o), kCores);
  FUZZ_CHECK(again.error.empty(), "written back: %s", again.error.c_str());
  const StudyOptions& p = again.options;
  FUZZ_CHECK(p.quiet == o.quiet && p.plot == o.plot && p.plotClocks == o.plotClocks && p.plotFrom == o.plotFrom);
  // The second parse was given none of the sweep's options here, so its values for them say
  // nothing about the first.
  if (o.plotFrom) return 0;
  FUZZ_CHECK(p.out == o.out && p.clockList == o.clockList && p.pollsMax == o.pollsMax && p.jobs == o.jobs &&
             p.shard.from == o.shard.from && p.shard.shard == o.shard.shard && p.shard.shards == o.shard.shards &&
             p.merge == o.merge && p.mergeFiles == o.mergeFiles);
  // Compared element by element, so the order of radii and windows must survive too.
  FUZZ_CHECK(p.plan.radii == o.plan.radii && p.plan.windows == o.plan.windows);
  return 0;
}
