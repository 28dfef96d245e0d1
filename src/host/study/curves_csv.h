#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/study/study_run.h"

// The most runs of a sweep that records curves: the parent holds every
// run's points (some 700 bytes) until the sweep ends.
inline constexpr std::uint64_t kMostCurveRuns = 1'000'000;

// The header line of a curves CSV, with its newline: long format, a row a
// run and point.
const char* CurvesCsvHeader();

// The rows of one run's curve, with their newlines.
std::string CurvesCsvRows(std::uint64_t run, const std::vector<CurvePoint>& points);
