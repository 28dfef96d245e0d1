#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/study/study_plan.h"
#include "host/study/study_shard.h"
#include "services/output/same_file.h"

// What the study's rows write (study_options.cpp), and the plan they make.
struct StudyOptions {
  StudyPlan plan;
  std::uint64_t clocks = 10, seed = 1;  // the plan's clocks, unless a clockList gives them
  std::uint64_t pollsMax = 100'000'000;
  unsigned jobs = 1;  // the number of cores unless given
  ShardSpec shard;    // with --merge, only its N is read
  std::optional<std::string> out, plot, plotClocks, plotFrom;
  std::optional<std::string> clockList;  // the plan's clocks are read from it (ReadClockList)
  // --merge: the shards' CSVs, the operands after the options, into the
  // whole sweep's.
  bool merge = false;
  std::vector<std::string> mergeFiles;
  bool quiet = false;
  bool help = false;
};

struct ParsedStudyOptions {
  StudyOptions options;
  std::string error;  // empty when the options are good
};

// With the main command line's parser and a table of the study's own
// ("--jobs 4", "--jobs=4"), then the checks between them. Reads no file:
// with --clock-list the plan's clocks are left empty for the caller to read
// from clockList.
ParsedStudyOptions ParseStudyOptions(const std::vector<std::string>& arguments, unsigned cores);

std::string StudyHelpText();

// The files the options name, inputs first, in the order the messages name
// them; without --out, a sweep's CSV is standard output.
std::vector<NamedFile> StudyFiles(const StudyOptions& o);
