#include "host/study/curves_csv.h"

const char* CurvesCsvHeader() { return "run,sweeps,polls,live,colour1,colour2,colour3,colour4,colour5,colour6\n"; }

std::string CurvesCsvRows(std::uint64_t run, const std::vector<CurvePoint>& points) {
  std::string rows;
  const std::string prefix = std::to_string(run) + ',';
  for (const CurvePoint& p : points) {
    rows += prefix + std::to_string(p.sweeps) + ',' + std::to_string(p.polls) + ',' + std::to_string(p.live);
    for (const std::int32_t c : p.colours) rows += ',' + std::to_string(c);
    rows += '\n';
  }
  return rows;
}
