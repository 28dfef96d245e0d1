#include "host/study/study_summary.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace {

double Quantile(const std::vector<double>& sorted, double p) {
  const double rank = p * static_cast<double>(sorted.size() - 1);
  const std::size_t below = static_cast<std::size_t>(std::floor(rank));
  const std::size_t above = std::min(below + 1, sorted.size() - 1);
  return sorted[below] + (rank - static_cast<double>(below)) * (sorted[above] - sorted[below]);
}

bool WindowBefore(const StudyWindow& a, const StudyWindow& b) {
  return a.low != b.low ? a.low < b.low : a.high < b.high;
}

}  // namespace

int ClockKey(const TimeOfDay& t) { return ((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths; }

Fate FateOf(const StudyRow& row) { return static_cast<Fate>(row.outcome.fate); }

double SettleSweeps(const StudyRow& row) {
  return static_cast<double>(row.outcome.settledAt) / static_cast<double>(BoardCells(row.run.radius));
}

StudySummary SummarizeStudy(const std::vector<StudyRow>& rows) {
  StudySummary s;
  std::map<int, std::map<std::pair<int, int>, std::vector<const StudyRow*>>> byBoard;
  std::set<std::pair<int, int>> windows;
  std::map<int, TimeOfDay> clocks;
  for (const StudyRow& r : rows) {
    byBoard[r.run.radius][{r.run.window.low, r.run.window.high}].push_back(&r);
    windows.insert({r.run.window.low, r.run.window.high});
    clocks[ClockKey(r.run.clock)] = r.run.clock;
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
      std::vector<double> times;
      for (const StudyRow* r : runs) {
        const Fate fate = FateOf(*r);
        ++w.byFate[static_cast<std::size_t>(fate)];
        if (Look(static_cast<std::size_t>(fate)).timed) times.push_back(SettleSweeps(*r));
      }
      std::sort(times.begin(), times.end());
      w.settled = times.size();
      if (!times.empty()) {
        w.lower = Quantile(times, 0.25);
        w.median = Quantile(times, 0.5);
        w.upper = Quantile(times, 0.75);
      }
      b.windows.push_back(w);
    }
    std::sort(b.windows.begin(), b.windows.end(),
              [](const WindowSummary& a, const WindowSummary& c) { return WindowBefore(a.window, c.window); });
    s.boards.push_back(std::move(b));
  }
  return s;
}
