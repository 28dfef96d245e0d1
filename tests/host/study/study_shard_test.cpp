// --shard's three forms: given, from a Slurm array task, from a 0-based
// index; which runs each shard takes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/study/study_plan.h"
#include "host/study/study_shard.h"
#include "services/keys/key_record.h"

namespace {

struct ShardCase {
  const char* text;
  const char* taskId;  // SLURM_ARRAY_TASK_ID, nullptr: not set
  std::uint64_t shard, shards;
  std::string error;  // a part of the message; empty: taken
};

const ShardCase kShardCases[] = {
    {"3/8", nullptr, 3, 8, ""},
    {"1/1", "5", 1, 1, ""},
    {"slurm/8", "1", 1, 8, ""},
    {"slurm/8", "8", 8, 8, ""},
    // A resubmitted --array=3,7 has a task count of 2: N is the command's.
    {"slurm/8", "7", 7, 8, ""},
    {"index:0/8", nullptr, 1, 8, ""},
    {"index:7/8", "2", 8, 8, ""},
    {"0/8", nullptr, 0, 0, "--shard: not I/N with 1 <= I <= N, slurm/N or index:I/N: '0/8'"},
    {"9/8", nullptr, 0, 0, "'9/8'"},
    {"8", nullptr, 0, 0, "'8'"},
    {"3/", nullptr, 0, 0, "'3/'"},
    {"slurm", nullptr, 0, 0, "'slurm'"},
    {"slurm/0", "1", 0, 0, "not slurm/N with a count N from 1: 'slurm/0'"},
    {"slurm/x", "1", 0, 0, "'slurm/x'"},
    {"index:8/8", nullptr, 0, 0, "not index:I/N with 0 <= I < N: 'index:8/8'"},
    {"index:-1/8", nullptr, 0, 0, "not index:I/N with 0 <= I < N: 'index:-1/8'"},
    {"index:0/0", nullptr, 0, 0, "'index:0/0'"},
    {"index:/8", nullptr, 0, 0, "no index before the '/' in 'index:/8': is the variable that gives it"},
    {"slurm/8", nullptr, 0, 0, "--shard slurm/8: SLURM_ARRAY_TASK_ID is not set"},
    {"slurm/8", "", 0, 0, "--shard slurm/8: SLURM_ARRAY_TASK_ID is not a whole number: ''"},
    {"slurm/8", "3x", 0, 0, "SLURM_ARRAY_TASK_ID is not a whole number: '3x'"},
    {"slurm/8", "9", 0, 0, "--shard slurm/8: SLURM_ARRAY_TASK_ID 9 is not a shard from 1 to 8 (an array 1-8)"},
    // An array from 0 is told the form that it takes.
    {"slurm/8", "0", 0, 0,
     "SLURM_ARRAY_TASK_ID 0 is not a shard from 1 to 8 (an array 1-8; one from 0 takes "
     "--shard index:$SLURM_ARRAY_TASK_ID/8)"},
};

TEST(Shard, TakenOrRefusedWithOneLine) {
  for (const ShardCase& c : kShardCases) {
    SCOPED_TRACE(std::string(c.text) + " with SLURM_ARRAY_TASK_ID " + (c.taskId ? c.taskId : "unset"));
    ShardSpec spec;
    std::string error;
    const bool taken = ParseShard(c.text, spec, error) && ResolveShard(spec, c.taskId, error);
    EXPECT_EQ(taken, c.error.empty()) << error;
    if (!taken) {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      EXPECT_EQ(error.find('\n'), std::string::npos) << error;
      continue;
    }
    EXPECT_EQ(spec.shard, c.shard);
    EXPECT_EQ(spec.shards, c.shards);
  }
}

TEST(Shard, SaysWhichItTookAndFromWhat) {
  const struct {
    const char* text;
    const char* taskId;
    const char* taken;
  } cases[] = {
      {"3/8", nullptr, "shard 3 of 8"},
      {"slurm/8", "3", "shard 3 of 8 (SLURM_ARRAY_TASK_ID 3)"},
      {"index:2/8", nullptr, "shard 3 of 8 (index 2)"},
  };
  for (const auto& c : cases) {
    ShardSpec spec;
    std::string error;
    ASSERT_TRUE(ParseShard(c.text, spec, error) && ResolveShard(spec, c.taskId, error)) << error;
    EXPECT_EQ(ShardTaken(spec), c.taken);
  }
}

// An array 1-8 with slurm/8 and an array 0-7 with index:I/8 each run every
// run of the sweep exactly once, and task I of the one runs what task I - 1
// of the other does.
TEST(Shard, EveryRunInExactlyOneShardOfAnArray) {
  const StudyPlan plan{{18, 30}, {{1, 2}, {2, 4}, {6, 6}}, GeneratedClocks(7, 3)};
  const std::uint64_t total = RunCount(plan);
  ASSERT_EQ(total, 42u);
  std::multiset<std::uint64_t> bySlurm, byIndex;
  for (int task = 1; task <= 8; ++task) {
    ShardSpec slurm, index;
    std::string error;
    ASSERT_TRUE(ParseShard("slurm/8", slurm, error) && ResolveShard(slurm, std::to_string(task).c_str(), error));
    ASSERT_TRUE(ParseShard("index:" + std::to_string(task - 1) + "/8", index, error) &&
                ResolveShard(index, nullptr, error));
    const std::vector<StudyRun> a = PlanRuns(plan, slurm.shard, slurm.shards);
    const std::vector<StudyRun> b = PlanRuns(plan, index.shard, index.shards);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].index, b[i].index);
      EXPECT_EQ(a[i].index % 8, static_cast<std::uint64_t>(task - 1));
      bySlurm.insert(a[i].index);
      byIndex.insert(b[i].index);
    }
  }
  std::multiset<std::uint64_t> every;
  for (std::uint64_t i = 0; i < total; ++i) every.insert(i);
  EXPECT_EQ(bySlurm, every);
  EXPECT_EQ(byIndex, every);
}

// A planned run found by its index is the one that PlanRuns lists there.
TEST(Shard, PlannedRunIsTheListedOne) {
  const StudyPlan plan{{30, 18}, {{3, 5}, {1, 1}}, GeneratedClocks(4, 9)};
  const std::vector<StudyRun> runs = PlanRuns(plan);
  ASSERT_EQ(runs.size(), RunCount(plan));
  for (const StudyRun& run : runs) {
    const StudyRun found = PlannedRun(plan, run.index);
    EXPECT_EQ(found.radius, run.radius) << run.index;
    EXPECT_EQ(found.window, run.window) << run.index;
    EXPECT_EQ(ClockText(found.clock), ClockText(run.clock)) << run.index;
  }
}

}  // namespace
