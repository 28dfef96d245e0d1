#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/study/study_plan.h"
#include "host/study/study_shard.h"

struct StudyOptions {
  StudyPlan plan;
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

// GNU-style like the main command line ("--jobs 4", "--jobs=4"). Reads no
// file: with --clock-list the plan's clocks are left empty for the caller to
// read from clockList.
ParsedStudyOptions ParseStudyOptions(const std::vector<std::string>& arguments, unsigned cores);

std::string StudyHelpText();
