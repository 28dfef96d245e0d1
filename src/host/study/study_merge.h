#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/study/study_csv.h"
#include "host/study/study_plan.h"
#include "host/study/study_run.h"

// The shards' CSVs of one sweep brought together: one place for each run of
// the whole sweep, filled from the rows read, each checked against the
// sweep's plan.
struct ShardMerge {
  StudyPlan plan;
  std::uint64_t pollsMax = 0;
  std::vector<StudyOutcome> outcomes;  // one per run, index order
  // Where each run was read first: its file (from 1, in `files`) and line;
  // file 0 while it has not been.
  struct Place {
    std::uint32_t file = 0, line = 0;
  };
  std::vector<Place> found;
  std::vector<std::string> files;  // the names read, as given
};

// A merge of the sweep `plan` with --polls-max `pollsMax`, nothing read yet.
void StartMerge(ShardMerge& merge, const StudyPlan& plan, std::uint64_t pollsMax);

// The rows of one shard's CSV, `text`, read from the file `name` ("-":
// standard input). Each row must be a run of the plan, with the plan's
// board, window and clock and the sweep's polls_max; a run read before must
// come with the same values (a shard merged twice). False with a one-line
// `error` naming the file, and the line where there is one: an empty file
// and one whose last line has no line end are named as such.
bool MergeShardCsv(ShardMerge& merge, const std::string& name, std::string_view text, std::string& error);

// The same, read from the file at `path` ("-": standard input), at most as
// large as a study CSV may be.
bool MergeShardFile(ShardMerge& merge, const std::string& path, std::string& error);

// The runs of one shard that no file held.
struct MissingShard {
  std::uint64_t shard = 0;  // 1-based, of `shards`
  std::uint64_t missing = 0, runs = 0;
  std::vector<std::uint64_t> some;  // the first few missing runs' indices
};

// The shards of `shards` (as --shard I/N splits the sweep) that are missing
// a run, in shard order; empty when every run was found.
std::vector<MissingShard> MissingShards(const ShardMerge& merge, std::uint64_t shards);

// The shards as an array of sbatch --array: "3,7", consecutive ones as a
// range ("2-4,7").
std::string ArrayOfShards(const std::vector<MissingShard>& missing);

// The whole sweep's CSV, as an unsharded run writes it; every run found.
std::string MergedCsv(const ShardMerge& merge);

// The whole sweep's rows, index order, for its figures; every run found.
std::vector<StudyRow> MergedRows(const ShardMerge& merge);
