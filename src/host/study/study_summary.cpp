/*
 * Reduces a sweep's rows to figures for each board and window: counts by fate, their shares, and
 * quartiles of the times to end. SummarizeStudy groups the rows in maps keyed by radius and
 * window, and PlannedSummary lays out the same structure from a plan with the windows' figures
 * left at zero. Both take their order from sorted keys, so the order of the input does not show.
 */
#include "host/study/study_summary.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace {

// Needs a sorted vector that is not empty, since size() - 1 would wrap at 0. For 1, 2, 3, 10 and p
// = 0.25 the rank is 0.75, giving 1 + 0.75 * (2 - 1) = 1.75. The min keeps the upper neighbour
// inside when the rank is the last one, as with a single time.
double Quantile(const std::vector<double>& sorted, double p) {
  const double rank = p * static_cast<double>(sorted.size() - 1);
  const std::size_t below = static_cast<std::size_t>(std::floor(rank));
  const std::size_t above = std::min(below + 1, sorted.size() - 1);
  return sorted[below] + (rank - static_cast<double>(below)) * (sorted[above] - sorted[below]);
}

// Sorts the caller's vector in place. With no times the quartiles stay 0, so only count tells that
// from times that are really 0.
Quartiles QuartilesOf(std::vector<double>& times) {
  Quartiles q;
  q.count = times.size();
  if (times.empty()) return q;
  std::sort(times.begin(), times.end());
  q.lower = Quantile(times, 0.25);
  q.median = Quantile(times, 0.5);
  q.upper = Quantile(times, 0.75);
  return q;
}

bool WindowBefore(const StudyWindow& a, const StudyWindow& b) {
  return a.low != b.low ? a.low < b.low : a.high < b.high;
}

}  // namespace

// 12:34:56.78 gives 4529678, and the last hundredth of a day 8639999, well within an int.
int ClockKey(const TimeOfDay& t) { return ((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths; }

Fate FateOf(const StudyRow& row) { return static_cast<Fate>(row.outcome.fate); }

// Both sides become double before dividing, which keeps part of a sweep: fate_at 150 on 100 cells
// is 1.5.
double SettleSweeps(const StudyRow& row) {
  return static_cast<double>(row.outcome.fateAt) / static_cast<double>(BoardCells(row.run.radius));
}

StudySummary SummarizeStudy(const std::vector<StudyRow>& rows) {
  StudySummary s;
  // The pointers lead into `rows`, which stays unchanged for the whole call.
  std::map<int, std::map<std::pair<int, int>, std::vector<const StudyRow*>>> byBoard;
  std::set<std::pair<int, int>> windows;
  std::map<int, TimeOfDay> clocks;
  for (const StudyRow& r : rows) {
    byBoard[r.run.radius][{r.run.window.low, r.run.window.high}].push_back(&r);
    windows.insert({r.run.window.low, r.run.window.high});
    clocks[ClockKey(r.run.clock)] = r.run.clock;
    // The first row sets the minimum, as the initial 0 would win against any count. This relies on
    // s.runs being raised only afterwards.
    s.pollsMaxLow = s.runs == 0 ? r.pollsMax : std::min(s.pollsMaxLow, r.pollsMax);
    s.pollsMaxHigh = std::max(s.pollsMaxHigh, r.pollsMax);
    ++s.runs;
  }
  s.windows = windows.size();
  for (const auto& [key, clock] : clocks) s.clocks.push_back(clock);
  for (const auto& [radius, byWindow] : byBoard) {
    BoardSummary b;
    b.radius = radius;
    b.cells = BoardCells(radius);
    for (const auto& [window, runs] : byWindow) {
      WindowSummary w;
      w.window = {window.first, window.second};
      w.runs = runs.size();
      std::vector<double> times, periods;
      std::array<std::vector<double>, kFateCount> fateTimes;
      for (const StudyRow* r : runs) {
        const auto fate = static_cast<std::size_t>(FateOf(*r));
        ++w.byFate[fate];
        if (Look(fate).timed) {
          times.push_back(SettleSweeps(*r));
          fateTimes[fate].push_back(times.back());
        }
        if (FateOf(*r) == Fate::Cycling) periods.push_back(static_cast<double>(r->outcome.period));
      }
      for (std::size_t f = 0; f < kFateCount; ++f) {
        // A window is in the map only because a row was put there, so w.runs is at least 1.
        w.shares[f] = WilsonShare(w.byFate[f], w.runs);
        w.timeByFate[f] = QuartilesOf(fateTimes[f]);
      }
      const Quartiles all = QuartilesOf(times);
      w.settled = all.count;
      w.lower = all.lower;
      w.median = all.median;
      w.upper = all.upper;
      w.medianPeriod = QuartilesOf(periods).median;
      b.windows.push_back(w);
    }
    std::sort(b.windows.begin(), b.windows.end(),
              [](const WindowSummary& a, const WindowSummary& c) { return WindowBefore(a.window, c.window); });
    s.boards.push_back(std::move(b));
  }
  return s;
}

StudySummary PlannedSummary(const StudyPlan& plan, std::uint64_t pollsMax) {
  StudySummary s;
  std::set<std::pair<int, int>> windows;
  for (const StudyWindow& w : plan.windows) windows.insert({w.low, w.high});
  std::map<int, TimeOfDay> clocks;
  for (const TimeOfDay& c : plan.clocks) clocks[ClockKey(c)] = c;
  for (const auto& [key, clock] : clocks) s.clocks.push_back(clock);
  s.windows = windows.size();
  // The planned total: 2 radii, 3 windows and 4 clocks make 24 runs. Each window's own count stays
  // 0.
  s.runs = plan.radii.size() * plan.windows.size() * plan.clocks.size();
  s.pollsMaxLow = s.pollsMaxHigh = pollsMax;
  // The set drops repeated radii and sorts them, matching the board order of SummarizeStudy.
  for (const int radius : std::set<int>(plan.radii.begin(), plan.radii.end())) {
    BoardSummary b;
    b.radius = radius;
    b.cells = BoardCells(radius);
    for (const auto& [low, high] : windows) {
      WindowSummary w;
      w.window = {low, high};
      b.windows.push_back(w);
    }
    s.boards.push_back(std::move(b));
  }
  return s;
}
