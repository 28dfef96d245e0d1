// --merge on shards' CSVs made here: the whole sweep's bytes, the runs that
// are missing by shard, and each kind of file it refuses, named.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/study/study_csv.h"
#include "host/study/study_merge.h"
#include "services/keys/key_record.h"
#include "services/observe/fate.h"
#include "support/quolbrin.h"

namespace {

// Six runs: board 18, windows [1, 2] and [1, 3], three clocks.
const StudyPlan kPlan{{18}, {{1, 2}, {1, 3}}, GeneratedClocks(3, 1)};
// Each row must carry this polls_max to be merged: the refusal cases write one with 6000 and
// expect it to be turned away.
constexpr std::uint64_t kPollsMax = 5000;

// A run that ended open with `live` cells of colour 1.
StudyOutcome Open(std::uint64_t run, std::int32_t live) {
  // The run has used its whole budget of kPollsMax polls. ForeignRow keeps that even when it
  // writes another polls_max, so there only the polls_max column is foreign.
  StudyOutcome o;
  o.run = run;
  o.polls = kPollsMax;
  o.live = live;
  o.colours[0] = live;
  o.fate = static_cast<std::uint8_t>(Fate::Open);
  return o;
}

// The live count grows with the index, so a row that lands on the wrong run shows: run 4 has 10 +
// 4 = 14 live cells. Passing another `live` gives the same run with other values.
std::string Row(std::uint64_t index, std::int32_t live = 10) {
  return StudyCsvRow(PlannedRun(kPlan, index), Open(index, live + static_cast<std::int32_t>(index)), kPollsMax);
}

// The CSV of shard `shard` of `shards`, as that shard's study writes it.
std::string Shard(std::uint64_t shard, std::uint64_t shards) {
  // Shards count from 1 and take the runs in turn: shard 2 of 3 holds runs 1 and 4. The header
  // comes first even where no run follows.
  std::string csv = StudyCsvHeader();
  for (const StudyRun& run : PlanRuns(kPlan, shard, shards)) csv += Row(run.index);
  return csv;
}

// The one shard of one holds runs 0 to 5 in order, which makes it the reference for the merged
// bytes.
std::string Whole() { return Shard(1, 1); }

// The name is what a refusal quotes; the name "-" is reported as standard input.
struct File {
  std::string name, text;
};

// After a refusal, `read` is false and `error` holds the message; `merge` is started in either
// case.
struct Merged {
  bool read = false;
  std::string error;
  ShardMerge merge;
};

// StartMerge comes before the loop, so an empty list still gives a merge that knows the plan and
// misses all six runs. The first refusal ends the loop, so that `error` stays the message of the
// file that caused it.
Merged MergeAll(const std::vector<File>& files) {
  Merged m;
  StartMerge(m.merge, kPlan, kPollsMax);
  m.read = true;
  for (const File& f : files)
    if (!MergeShardCsv(m.merge, f.name, f.text, m.error)) {
      m.read = false;
      break;
    }
  return m;
}

TEST(Merge, ShardsInAnyOrderAndTwiceAreTheWholeSweep) {
  // "a2" repeats the rows of "a" with equal values, which is accepted; only a repeat with other
  // values is refused.
  const std::vector<std::vector<File>> cases = {
      {{"a", Shard(1, 3)}, {"b", Shard(2, 3)}, {"c", Shard(3, 3)}},
      {{"c", Shard(3, 3)}, {"a", Shard(1, 3)}, {"b", Shard(2, 3)}, {"a2", Shard(1, 3)}},
      {{"whole", Whole()}},
      // Rows read back as written, CRLF and all, merge into the same bytes.
      {{"crlf",
        [] {
          std::string text;
          for (const char c : Whole()) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
          return text;
        }()}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const Merged m = MergeAll(cases[i]);
    ASSERT_TRUE(m.read) << m.error;
    // The 3 only groups the missing runs, so it need not be the split the files came in: the whole
    // sweep in one file misses nothing either.
    EXPECT_TRUE(MissingShards(m.merge, 3).empty());
    EXPECT_EQ(MergedCsv(m.merge), Whole());
    const std::vector<StudyRow> rows = MergedRows(m.merge);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[4].run.index, 4u);
    EXPECT_EQ(rows[4].outcome.live, 14);
  }
}

// The runs no file held, by shard; a shard stopped by a signal wrote some
// of its rows, a shard that never ran only its header or nothing at all.
TEST(Merge, MissingRunsAreListedByShard) {
  std::string partial = StudyCsvHeader() + Row(1);  // shard 2 of 3 is runs 1 and 4
  const Merged m = MergeAll({{"one", Shard(1, 3)}, {"two", partial}});
  ASSERT_TRUE(m.read) << m.error;
  const std::vector<MissingShard> missing = MissingShards(m.merge, 3);
  ASSERT_EQ(missing.size(), 2u);
  EXPECT_EQ(missing[0].shard, 2u);
  EXPECT_EQ(missing[0].missing, 1u);
  EXPECT_EQ(missing[0].runs, 2u);
  // `some` holds the numbers of runs that are missing, not of those that were read: run 1 was in
  // the file, run 4 was not.
  EXPECT_EQ(missing[0].some, std::vector<std::uint64_t>({4}));
  EXPECT_EQ(missing[1].shard, 3u);
  EXPECT_EQ(missing[1].missing, 2u);
  EXPECT_EQ(missing[1].some, std::vector<std::uint64_t>({2, 5}));
  EXPECT_EQ(ArrayOfShards(missing), "2-3");
  // More shards than runs: the shards past the runs have none to miss.
  EXPECT_EQ(ArrayOfShards(MissingShards(MergeAll({}).merge, 9)), "1-6");
}

TEST(Merge, ArrayOfShardsJoinsConsecutiveOnes) {
  const struct {
    std::vector<std::uint64_t> shards;
    const char* array;
  } cases[] = {
      {{3, 7}, "3,7"}, {{1, 2, 3, 5, 7, 8}, "1-3,5,7-8"}, {{4}, "4"}, {{2, 3}, "2-3"}, {{}, ""},
  };
  for (const auto& c : cases) {
    std::vector<MissingShard> missing;
    // Only the shard number varies here; the other fields are filler. Two neighbours already make
    // a range, "2-3" and not "2,3", and no shards give an empty string.
    for (const std::uint64_t s : c.shards) missing.push_back({s, 1, 1, {}});
    EXPECT_EQ(ArrayOfShards(missing), c.array);
  }
}

// A row of run `index` as another sweep would have it.
std::string ForeignRow(std::uint64_t index, StudyWindow window, const TimeOfDay& clock, std::uint64_t pollsMax) {
  // This goes round PlannedRun, so the window, clock or polls_max can disagree with the plan while
  // the index and board still fit it.
  return StudyCsvRow({index, 18, window, clock}, Open(index, 10), pollsMax);
}

TEST(Merge, RefusesWhatIsNotOfTheSweepNamingFileAndLine) {
  const std::string header = StudyCsvHeader();
  const std::string shard1 = Shard(1, 2);  // runs 0, 2 and 4 on lines 2 to 4
  // The first clock of seed 2 has to differ from that of seed 1, or the row of "another seed"
  // would belong to this sweep.
  const TimeOfDay clock0 = kPlan.clocks[0], otherSeed = GeneratedClocks(1, 2)[0];
  const struct {
    const char* name;
    std::vector<File> files;
    std::string error;
  } cases[] = {
      {"another seed",
       {{"s.csv", header + ForeignRow(0, {1, 2}, otherSeed, kPollsMax)}},
       "--merge 's.csv': line 2: run 0 is board 18, window [1, 2], clock " + ClockText(otherSeed) +
           ", not this sweep's board 18, window [1, 2], clock " + ClockText(clock0) + ": a row of another sweep"},
      {"another window",
       {{"w.csv", header + Row(0) + ForeignRow(1, {2, 2}, kPlan.clocks[1], kPollsMax)}},
       "--merge 'w.csv': line 3: run 1 is board 18, window [2, 2]"},
      {"another --polls-max",
       {{"p.csv", header + ForeignRow(0, {1, 2}, clock0, 6000)}},
       "--merge 'p.csv': line 2: polls_max 6000 is not this sweep's 5000: a row of another sweep"},
      {"a run past the sweep",
       {{"r.csv", header + ForeignRow(6, {1, 2}, clock0, kPollsMax)}},
       "--merge 'r.csv': line 2: run 6 is not in this sweep of 6 runs: a row of another sweep"},
      {"a run twice with other values",
       {{"a.csv", shard1}, {"b.csv", header + Row(3) + Row(2, 99)}},
       "--merge 'b.csv': line 3: run 2 again, with other values than on 'a.csv' line 3"},
      {"from standard input", {{"-", shard1}, {"c.csv", header + Row(4, 0)}}, "than on standard input line 4"},
      {"cut off in a row",
       {{"cut.csv", shard1.substr(0, shard1.size() - 9)}},
       "--merge 'cut.csv': cut off: its last line, line 4, has no line end"},
      {"cut off after the header", {{"h.csv", header.substr(0, header.size() - 1)}}, "line 1, has no line end"},
      {"empty", {{"e.csv", ""}}, "--merge 'e.csv': empty, not even the header of a study: did its shard run?"},
      {"not a row", {{"x.csv", header + "x\n"}}, "--merge 'x.csv': line 2: not a row of a study"},
      {"not a study", {{"-", "a,b\n"}}, "--merge standard input: line 1: not the header of a study"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Merged m = MergeAll(c.files);
    EXPECT_FALSE(m.read);
    // The expected text may be just a part of the message, which lets some cases give only its
    // end.
    EXPECT_NE(m.error.find(c.error), std::string::npos) << m.error;
    // The message has to stay on one line, even when the file's text has line ends of its own.
    EXPECT_EQ(m.error.find('\n'), std::string::npos) << m.error;
  }
}

TEST(Merge, ReadsFilesAndNamesOneThatCannotBeRead) {
  support::TempDir dir;
  ShardMerge merge;
  StartMerge(merge, kPlan, kPollsMax);
  std::string error;
  for (int s = 1; s <= 2; ++s) {
    const std::string path = dir.file("shard" + std::to_string(s) + ".csv");
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::string text = Shard(static_cast<std::uint64_t>(s), 2);
    std::fwrite(text.data(), 1, text.size(), f);
    // Closing writes out what is still buffered; MergeShardFile opens the path by itself and could
    // otherwise find the file short.
    std::fclose(f);
    ASSERT_TRUE(MergeShardFile(merge, path, error)) << error;
  }
  EXPECT_EQ(MergedCsv(merge), Whole());
  // shard3.csv was never written. The message is compared whole here, with the system's own words
  // for a file that does not exist at its end.
  EXPECT_FALSE(MergeShardFile(merge, dir.file("shard3.csv"), error));
  EXPECT_EQ(error, "--merge '" + dir.file("shard3.csv") + "': No such file or directory");
}

}  // namespace
