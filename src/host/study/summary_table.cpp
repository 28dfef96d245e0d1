/*
 * Writes a StudySummary as CSV text, one header line and then a line for each window of each
 * board. The header and the rows both walk kColumns, so the fate columns stay in step when that
 * list changes.
 */
#include "host/study/summary_table.h"

#include <cstdio>

namespace {

// The fates in the columns' order.
constexpr Fate kColumns[] = {Fate::Died, Fate::Settled, Fate::Cycling, Fate::Open};

// snprintf never writes past the buffer; a longer number would be cut at 47 characters.
std::string Fixed(double v, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

}  // namespace

std::string SummaryCsv(const StudySummary& s) {
  std::string csv = "radius,cells,low,high,runs";
  for (const Fate f : kColumns) {
    const std::string name = FateName(f);
    csv += "," + name + "," + name + "_share," + name + "_low," + name + "_high";
  }
  csv += ",ended,end_q1,end_median,end_q3,period_median\n";
  for (const BoardSummary& b : s.boards)
    for (const WindowSummary& w : b.windows) {
      csv += std::to_string(b.radius) + ',' + std::to_string(b.cells) + ',' + std::to_string(w.window.low) + ',' +
             std::to_string(w.window.high) + ',' + std::to_string(w.runs);
      for (const Fate f : kColumns) {
        // The fate's enum value is its place in the arrays, whatever its place in kColumns.
        const auto k = static_cast<std::size_t>(f);
        const Share& share = w.shares[k];
        csv += ',' + std::to_string(w.byFate[k]) + ',' + Fixed(share.share, 4) + ',' + Fixed(share.low, 4) + ',' +
               Fixed(share.high, 4);
      }
      // The counts decide, because a quartile of 0 could also come from real runs.
      const bool ended = w.settled > 0, cycling = w.byFate[static_cast<std::size_t>(Fate::Cycling)] > 0;
      csv += ',' + std::to_string(w.settled) + ',' + (ended ? Fixed(w.lower, 4) : "") + ',' +
             (ended ? Fixed(w.median, 4) : "") + ',' + (ended ? Fixed(w.upper, 4) : "") + ',' +
             (cycling ? Fixed(w.medianPeriod, 1) : "") + '\n';
    }
  return csv;
}
