#pragma once
#include <cstdint>
#include <string>

// Which share of a sweep's runs one process runs, as --shard names it:
//   I/N        shard I of N, counting from 1;
//   slurm/N    the shard is the Slurm array task's SLURM_ARRAY_TASK_ID,
//              counting from 1 (an array 1-N); N comes from the command and
//              never from the array, so that a resubmitted --array=3,7 runs
//              shards 3 and 7 of N;
//   index:I/N  a 0-based index I, as an array 0-(N-1), a Kubernetes Indexed
//              Job's JOB_COMPLETION_INDEX or HTCondor's $(Process) give it.
// Shard S of N runs the runs whose index is S - 1 modulo N.
struct ShardSpec {
  enum class From { Command, Slurm, Index } from = From::Command;
  std::uint64_t shard = 1;   // 1-based; for slurm/N set by ResolveShard
  std::uint64_t shards = 1;  // N, at least 1
  std::uint64_t index = 0;   // index:I/N: I as given
};

// Reads --shard's value into `spec`; false with a one-line `error` that
// quotes the value. Reads no environment: slurm/N is resolved later.
bool ParseShard(const std::string& text, ShardSpec& spec, std::string& error);

// The shard of this process: for slurm/N from `slurmTaskId`, the value of
// SLURM_ARRAY_TASK_ID (nullptr when it is not set). False with a one-line
// `error` naming the variable when it is missing, not a number, or not a
// shard from 1 to N.
bool ResolveShard(ShardSpec& spec, const char* slurmTaskId, std::string& error);

// Which shard a resolved spec took and where from, for one line on stderr:
// "shard 3 of 8 (SLURM_ARRAY_TASK_ID 3)", "shard 1 of 8 (index 0)".
std::string ShardTaken(const ShardSpec& spec);
