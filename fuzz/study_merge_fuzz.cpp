// --merge on arbitrary bytes as a shard's CSV of a small sweep, under the
// study CSV's own limits: it refuses with one readable line that names the
// shard's file, and what it takes are runs of that sweep, once each: the
// same file merged again changes nothing, and a merge with every run found
// reads back as the very same sweep.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "host/study/study_csv.h"
#include "host/study/study_merge.h"
#include "script_text.h"

namespace {

// The seeds' sweep: quolbrin study --clocks 2 --polls-max 20000.
StudyPlan Plan() { return {{18, 30}, AllWindows(), GeneratedClocks(2, 1)}; }
constexpr std::uint64_t kPollsMax = 20000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ShardMerge merge;
  StartMerge(merge, Plan(), kPollsMax);
  std::string error;
  if (!MergeShardCsv(merge, "shard.csv", text, error)) {
    FUZZ_CHECK(fuzz::OneReadableLine(error), "error: %s", error.c_str());
    FUZZ_CHECK(error.rfind("--merge 'shard.csv': ", 0) == 0, "error without its file: %s", error.c_str());
    return 0;
  }
  const std::vector<MissingShard> missing = MissingShards(merge, 4);
  std::uint64_t found = 0, lost = 0, runs = 0;
  for (const ShardMerge::Place& p : merge.found) found += p.file != 0;
  for (const MissingShard& s : missing) {
    FUZZ_CHECK(s.missing >= 1 && s.missing <= s.runs && !s.some.empty() && s.some.size() <= s.missing);
    for (const std::uint64_t index : s.some) FUZZ_CHECK(index % 4 == s.shard - 1 && merge.found[index].file == 0);
    lost += s.missing;
    runs += s.runs;
  }
  FUZZ_CHECK(found + lost == merge.found.size(), "%llu found, %llu missing of %zu",
             static_cast<unsigned long long>(found), static_cast<unsigned long long>(lost), merge.found.size());
  FUZZ_CHECK(runs <= merge.found.size());
  FUZZ_CHECK(MergeShardCsv(merge, "again.csv", text, error), "merged again: %s", error.c_str());
  if (!missing.empty()) return 0;

  const std::string whole = MergedCsv(merge);
  std::vector<StudyRow> rows;
  FUZZ_CHECK(ParseStudyCsv(whole, rows, error), "the merge read back: %s", error.c_str());
  FUZZ_CHECK(rows.size() == merge.found.size());
  ShardMerge again;
  StartMerge(again, Plan(), kPollsMax);
  FUZZ_CHECK(MergeShardCsv(again, "whole.csv", whole, error), "the merge merged: %s", error.c_str());
  FUZZ_CHECK(MergedCsv(again) == whole);
  return 0;
}
