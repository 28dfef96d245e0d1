/*
 * Turns the value of --shard into a checked ShardSpec and words the outcome. ParseShard tells the
 * three forms apart by their prefix and checks the ranges. A slurm/N spec leaves it with shard 0,
 * so ResolveShard has to succeed before that shard is used or given to ShardTaken. Errors go
 * through Fail, which sets the message and returns false in one expression.
 */
#include "host/study/study_shard.h"

#include <optional>

#include "services/options/command_line.h"
#include "services/text/printable.h"

namespace {

// "I/N" split at its one slash, each side a count; nullopt when it is not.
struct Pair {
  std::optional<std::uint64_t> first, second;
  bool slashed = false;
};

// The first slash splits, so of "1/2/3" the second part is "2/3", left for ParseCount to judge.
// Without a slash both counts stay empty, and callers that test them refuse the text.
Pair SplitPair(const std::string& text) {
  Pair p;
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) return p;
  p.slashed = true;
  p.first = ParseCount(text.substr(0, slash));
  p.second = ParseCount(text.substr(slash + 1));
  return p;
}

bool Fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

}  // namespace

bool ParseShard(const std::string& text, ShardSpec& spec, std::string& error) {
  static const std::string kSlurm = "slurm/", kIndex = "index:";
  // Reset first: after a failed parse the spec holds its defaults, shard 1 of 1, and nothing from
  // an earlier call.
  spec = ShardSpec{};
  // rfind from position 0 can match only at the start, which makes it a prefix test.
  if (text.rfind(kSlurm, 0) == 0) {
    const std::optional<std::uint64_t> n = ParseCount(text.substr(kSlurm.size()));
    if (!n || *n < 1) return Fail(error, "--shard: not slurm/N with a count N from 1: " + Quoted(text));
    spec.from = ShardSpec::From::Slurm;
    spec.shards = *n;
    // No valid shard is 0; the value stands until ResolveShard puts the task's id here.
    spec.shard = 0;
    return true;
  }
  if (text.rfind(kIndex, 0) == 0) {
    const Pair p = SplitPair(text.substr(kIndex.size()));
    // The shell leaves "index:/8" of an index variable that is not set.
    if (p.slashed && text.size() > kIndex.size() && text[kIndex.size()] == '/')
      return Fail(error, "--shard: no index before the '/' in " + Quoted(text) +
                             ": is the variable that gives it (JOB_COMPLETION_INDEX, SLURM_ARRAY_TASK_ID, "
                             "$(Process)) set?");
    if (!p.first || !p.second || *p.second < 1 || *p.first >= *p.second)
      return Fail(error, "--shard: not index:I/N with 0 <= I < N: " + Quoted(text));
    spec.from = ShardSpec::From::Index;
    spec.index = *p.first;
    // From 0-based to 1-based: index:2/8 is shard 3 of 8. The index is below N, so adding 1 cannot
    // overflow.
    spec.shard = *p.first + 1;
    spec.shards = *p.second;
    return true;
  }
  const Pair p = SplitPair(text);
  if (!p.first || !p.second || *p.first < 1 || *p.first > *p.second)
    return Fail(error, "--shard: not I/N with 1 <= I <= N, slurm/N or index:I/N: " + Quoted(text));
  spec.shard = *p.first;
  spec.shards = *p.second;
  return true;
}

bool ResolveShard(ShardSpec& spec, const char* slurmTaskId, std::string& error) {
  // The other forms got their shard in ParseShard, so any parsed spec may be passed here, with a
  // null id too.
  if (spec.from != ShardSpec::From::Slurm) return true;
  const std::string n = std::to_string(spec.shards);
  const std::string option = "--shard slurm/" + n + ": SLURM_ARRAY_TASK_ID";
  if (!slurmTaskId) return Fail(error, option + " is not set: not a task of a Slurm job array");
  const std::optional<std::uint64_t> id = ParseCount(slurmTaskId);
  if (!id) return Fail(error, option + " is not a whole number: " + Quoted(slurmTaskId));
  if (*id < 1 || *id > spec.shards) {
    std::string message = option + " " + std::to_string(*id) + " is not a shard from 1 to " + n + " (an array 1-" + n;
    // Both arms close the parenthesis opened above. An id of 0 suggests an array counted from 0,
    // so with N = 8 the message points to index:$SLURM_ARRAY_TASK_ID/8.
    message += *id == 0 ? "; one from 0 takes --shard index:$SLURM_ARRAY_TASK_ID/" + n + ")" : ")";
    return Fail(error, std::move(message));
  }
  spec.shard = *id;
  return true;
}

std::string ShardTaken(const ShardSpec& spec) {
  std::string text = "shard " + std::to_string(spec.shard) + " of " + std::to_string(spec.shards);
  if (spec.from == ShardSpec::From::Slurm) text += " (SLURM_ARRAY_TASK_ID " + std::to_string(spec.shard) + ")";
  if (spec.from == ShardSpec::From::Index) text += " (index " + std::to_string(spec.index) + ")";
  return text;
}
