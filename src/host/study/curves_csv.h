#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/study/study_csv.h"
#include "host/study/study_run.h"

// The most runs of a sweep that records curves: the parent holds every
// run's points (some 700 bytes) until the sweep ends.
inline constexpr std::uint64_t kMostCurveRuns = 1'000'000;

// The header line of a curves CSV, with its newline: long format, a row a
// run and point.
const char* CurvesCsvHeader();

// The rows of one run's curve, with their newlines.
std::string CurvesCsvRows(std::uint64_t run, const std::vector<CurvePoint>& points);

// The rows of a curves CSV by run, each run's points in order of sweeps.
using CurveRows = std::map<std::uint64_t, std::vector<CurvePoint>>;

// Reads a curves CSV: the header as CurvesCsvHeader writes it, then a row a
// run and point, "\n" or "\r\n" ending each line, in any order of runs (the
// shards' files merged); at most 256 MiB, a line at most 4096 bytes. A row
// must be one a study can write: sweeps a point of a curve, colour1..6
// adding up to live, each run and point once. Appends; false with a
// one-line `error` that names the line or the limit.
bool ParseCurvesCsv(std::string_view text, CurveRows& curves, std::string& error);
bool ReadCurvesCsv(const std::string& path, CurveRows& curves, std::string& error);

// Each study row's curve (in the rows' order), from `curves`: a run's
// points are every point of its board's sweeps up to its polls, at polls
// sweeps x cells, with no more live cells than the board has; false with a
// one-line `error` that names the run whose rows are missing or do not fit,
// or a run of the curves that the study does not have.
bool JoinCurves(const std::vector<StudyRow>& rows, const CurveRows& curves,
                std::vector<std::vector<CurvePoint>>& joined, std::string& error);
