/*
 * Brings the CSVs of one sweep's shards together as the whole sweep's CSV and rows. StartMerge
 * sets aside one outcome and one place for each planned run; MergeShardFile then reads a file
 * whole and hands it to MergeShardCsv, which checks each row against the plan and files it under
 * its run index. MissingShards has to come back empty before MergedCsv or MergedRows is used,
 * since those two write an outcome for each run, found or not. The state is all in the caller's
 * ShardMerge, and a file that fails halfway leaves its earlier rows there.
 */
#include "host/study/study_merge.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "services/keys/key_record.h"
#include "services/text/file_message.h"
#include "services/text/printable.h"

namespace {

// The most bytes a shard's CSV may hold: the study CSV reader's own limit.
constexpr std::size_t kMostBytes = 256u << 20;

// Decides whether a run read twice is a harmless repeat or a conflict. A field added to
// StudyOutcome has to be compared here too, or a difference in it would pass and the first file's
// value would stand.
bool SameOutcome(const StudyOutcome& a, const StudyOutcome& b) {
  bool same = a.run == b.run && a.settledAt == b.settledAt && a.polls == b.polls && a.fateAt == b.fateAt &&
              a.period == b.period && a.live == b.live && a.flickering == b.flickering && a.settled == b.settled &&
              a.fate == b.fate;
  for (int k = 0; k < 6; ++k) same = same && a.colours[k] == b.colours[k];
  return same;
}

// A shard's file as the messages name it.
std::string Named(const std::string& name) {
  return name == "-" ? std::string("standard input") : FileNamed(nullptr, name);
}

// "board 18, window [1, 2], clock 12:00:00.00"
std::string RunText(const StudyRun& run) {
  return "board " + std::to_string(run.radius) + ", window [" + std::to_string(run.window.low) + ", " +
         std::to_string(run.window.high) + "], clock " + ClockText(run.clock);
}

// Why `row` is not run row.run.index of the merge's sweep; empty when it is.
std::string NotOfTheSweep(const ShardMerge& m, const StudyRow& row) {
  const std::uint64_t count = m.outcomes.size(), index = row.run.index;
  // This test has to come first: PlannedRun below and the caller's found and outcomes are all used
  // with this index, which must stay below count.
  if (index >= count)
    return "run " + std::to_string(index) + " is not in this sweep of " + std::to_string(count) +
           " runs: a row of another sweep";
  const StudyRun planned = PlannedRun(m.plan, index);
  // Clocks are equal when they print alike, so a mismatch always shows in the message.
  if (planned.radius != row.run.radius || !(planned.window == row.run.window) ||
      ClockText(planned.clock) != ClockText(row.run.clock))
    return "run " + std::to_string(index) + " is " + RunText(row.run) + ", not this sweep's " + RunText(planned) +
           ": a row of another sweep";
  // MergedCsv writes the merge's own pollsMax on each row, so a run made under another limit would
  // be relabelled if it were let in.
  if (row.pollsMax != m.pollsMax)
    return "polls_max " + std::to_string(row.pollsMax) + " is not this sweep's " + std::to_string(m.pollsMax) +
           ": a row of another sweep";
  return "";
}

// The whole file at `path`, or standard input, up to kMostBytes and one
// byte past them to tell that there are more.
bool Slurp(const std::string& path, std::string& text, std::string& error) {
  const bool stdinput = path == "-";
  const int fd = stdinput ? 0 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  text.clear();
  char buffer[1 << 16];
  bool good = true;
  // Stops after the read that passes the limit, so text ends at most one buffer, 65536 bytes,
  // above it. A file of exactly 256 MiB is read to its end and accepted.
  while (text.size() <= kMostBytes) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    // A signal broke into the read before any byte came; nothing is lost by asking again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      good = false;
    }
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  // Descriptor 0 was not opened here, so it is left open.
  if (!stdinput) close(fd);
  if (good && text.size() > kMostBytes) {
    error = "larger than 256 MiB, the most a study CSV may hold";
    good = false;
  }
  return good;
}

}  // namespace

void StartMerge(ShardMerge& m, const StudyPlan& plan, std::uint64_t pollsMax) {
  m.plan = plan;
  m.pollsMax = pollsMax;
  m.outcomes.assign(RunCount(plan), StudyOutcome{});
  m.found.assign(m.outcomes.size(), ShardMerge::Place{});
  m.files.clear();
}

bool MergeShardCsv(ShardMerge& m, const std::string& name, std::string_view text, std::string& error) {
  const std::string file = "--merge " + Named(name);
  if (text.empty()) {
    error = file + ": empty, not even the header of a study: did its shard run?";
    return false;
  }
  // A file cut off in the middle of a row could still read as a row.
  if (text.back() != '\n') {
    std::size_t lines = 1;
    for (const char c : text) lines += c == '\n';
    error = file + ": cut off: its last line, line " + std::to_string(lines) + ", has no line end";
    return false;
  }
  std::vector<StudyRow> rows;
  std::string why;
  if (!ParseStudyCsv(text, rows, why)) {
    error = file + ": " + why;
    return false;
  }
  // The name goes in before the size is taken, so the first file is number 1 and 0 stays free to
  // mean "not read yet".
  m.files.push_back(name);
  const auto fileNumber = static_cast<std::uint32_t>(m.files.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const StudyRow& row = rows[i];
    // The reader refuses a blank line, so row i is on line i + 2.
    const auto line = static_cast<std::uint32_t>(i + 2);
    const std::string where = file + ": line " + std::to_string(line) + ": ";
    if (std::string foreign = NotOfTheSweep(m, row); !foreign.empty()) {
      error = where + foreign;
      return false;
    }
    ShardMerge::Place& place = m.found[row.run.index];
    StudyOutcome& outcome = m.outcomes[row.run.index];
    // The first row of a run fills its place. A later one, from this file or another, is only
    // compared, so the message about a conflict points at the first.
    if (place.file == 0) {
      place = {fileNumber, line};
      outcome = row.outcome;
    } else if (!SameOutcome(outcome, row.outcome)) {
      error = where + "run " + std::to_string(row.run.index) + " again, with other values than on " +
              Named(m.files[place.file - 1]) + " line " + std::to_string(place.line);
      return false;
    }
  }
  return true;
}

bool MergeShardFile(ShardMerge& m, const std::string& path, std::string& error) {
  std::string text;
  if (!Slurp(path, text, error)) {
    error = "--merge " + Named(path) + ": " + error;
    return false;
  }
  return MergeShardCsv(m, path, text, error);
}

std::vector<MissingShard> MissingShards(const ShardMerge& m, std::uint64_t shards) {
  std::vector<MissingShard> missing;
  const std::uint64_t count = m.found.size();
  // A shard numbered above the run count holds no runs: with 4 runs and 10 shards, only 1 to 4 are
  // looked at.
  for (std::uint64_t shard = 1; shard <= shards && shard <= count; ++shard) {
    MissingShard s{shard, 0, 0, {}};
    // Steps through the shard's runs as --shard deals them out: shard 2 of 3 over 8 runs has
    // indices 1, 4 and 7.
    for (std::uint64_t index = shard - 1; index < count; index += shards) {
      ++s.runs;
      if (m.found[index].file != 0) continue;
      // Counts each missing run but keeps the indices of the first five only, enough for a
      // message.
      if (s.missing++ < 5) s.some.push_back(index);
    }
    if (s.missing > 0) missing.push_back(std::move(s));
  }
  return missing;
}

std::string ArrayOfShards(const std::vector<MissingShard>& missing) {
  std::string array;
  for (std::size_t i = 0; i < missing.size();) {
    // Stretches i to j over consecutive shard numbers, which relies on the ascending order of
    // MissingShards: 1, 2, 5 gives "1-2", then "5".
    std::size_t j = i;
    while (j + 1 < missing.size() && missing[j + 1].shard == missing[j].shard + 1) ++j;
    if (!array.empty()) array += ',';
    array += std::to_string(missing[i].shard);
    if (j > i) array += '-' + std::to_string(missing[j].shard);
    i = j + 1;
  }
  return array;
}

std::string MergedCsv(const ShardMerge& m) {
  std::string csv = StudyCsvHeader();
  // Runs come from the plan in index order, so the order in which the files were merged does not
  // change the bytes.
  for (std::uint64_t index = 0; index < m.outcomes.size(); ++index)
    csv += StudyCsvRow(PlannedRun(m.plan, index), m.outcomes[index], m.pollsMax);
  return csv;
}

std::vector<StudyRow> MergedRows(const ShardMerge& m) {
  std::vector<StudyRow> rows;
  rows.reserve(m.outcomes.size());
  for (std::uint64_t index = 0; index < m.outcomes.size(); ++index)
    rows.push_back({PlannedRun(m.plan, index), m.outcomes[index], m.pollsMax});
  return rows;
}
