#pragma once
#include <string>

#include "host/study/study_summary.h"

// The summary as a CSV, a row per board and window in the figures' order:
// runs; for each fate its count, share and the share's 95% Wilson interval
// (_share, _low, _high); the quartiles of the time to end, in sweeps, of
// the runs that died or settled; the median period in polls of the cycling
// runs. A number that has no runs to come from is left empty, which
// pandas reads as NaN.
std::string SummaryCsv(const StudySummary& s);
