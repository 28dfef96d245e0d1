/*
 * Lists the sweep's runs and derives the key script and poll count that set up each one's board
 * and window. PlanRuns and PlannedRun number the runs alike, clocks fastest, then windows, then
 * radii, so a change of order in one must be made in the other.
 */
#include "host/study/study_plan.h"

std::vector<StudyWindow> AllWindows() {
  std::vector<StudyWindow> windows;
  for (int low = 1; low <= 6; ++low)
    for (int high = low; high <= 6; ++high) windows.push_back({low, high});
  return windows;
}

std::vector<StudyRun> PlanRuns(const StudyPlan& plan, std::uint64_t shard, std::uint64_t shards) {
  std::vector<StudyRun> runs;
  std::uint64_t index = 0;
  for (const int radius : plan.radii)
    for (const StudyWindow& window : plan.windows)
      for (const TimeOfDay& clock : plan.clocks) {
        // The index counts the skipped runs too, so shard 2 of 3 takes runs 1, 4, 7 and so on.
        // `shards` must not be 0.
        if (index % shards == shard - 1) runs.push_back({index, radius, window, clock});
        ++index;
      }
  return runs;
}

std::vector<TimeOfDay> GeneratedClocks(std::uint64_t count, std::uint64_t seed) {
  std::vector<TimeOfDay> clocks;
  std::uint64_t state = seed;
  for (std::uint64_t i = 0; i < count; ++i) {
    state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    const auto hundredths = static_cast<int>(z % 8'640'000u);
    // For example, 4,530,215 hundredths become 12:35:02.15.
    clocks.push_back({hundredths / 360'000, hundredths / 6'000 % 60, hundredths / 100 % 60, hundredths % 100});
  }
  return clocks;
}

std::string RunKeys(const StudyRun& run) {
  std::string keys = run.radius == 30 ? "0" : "1";
  const int low = run.window.low, high = run.window.high;
  // [4, 4] gives down, then three rights; [3, 5] gives right, right, up, by way of [2, 3] and [3,
  // 4].
  if (low == high) keys += ",down";
  for (int i = 1; i < low; ++i) keys += ",right";
  for (int i = low + 1; i < high; ++i) keys += ",up";
  return keys;
}

std::uint64_t WindowPolls(const StudyWindow& window) {
  // Must match the arrows RunKeys writes: 4 for [4, 4], 3 for [3, 5].
  const int arrows = window.low == window.high ? window.low : window.low - 1 + window.high - window.low - 1;
  return 1 + static_cast<std::uint64_t>(arrows);
}

int BoardCells(int radius) { return 3 * radius * radius + 3 * radius + 1; }

std::uint64_t RunCount(const StudyPlan& plan) {
  return static_cast<std::uint64_t>(plan.radii.size()) * plan.windows.size() * plan.clocks.size();
}

StudyRun PlannedRun(const StudyPlan& plan, std::uint64_t index) {
  const std::uint64_t clocks = plan.clocks.size(), windows = plan.windows.size();
  // With 3 windows and 4 clocks, index 17 is 12 + 4 + 1: radius 1, window 1 and clock 1, counted
  // from 0.
  return {index, plan.radii[index / clocks / windows], plan.windows[index / clocks % windows],
          plan.clocks[index % clocks]};
}
