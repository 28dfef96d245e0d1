#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/study/study_plan.h"
#include "host/study/study_run.h"

// The header line, with its newline.
const char* StudyCsvHeader();

// One run's line, with its newline: RFC 4180, the keys field quoted;
// `pollsMax` is the sweep's --polls-max.
std::string StudyCsvRow(const StudyRun& run, const StudyOutcome& outcome, std::uint64_t pollsMax);

// `polls` in sweeps of a board of `cells`: polls / cells to two decimals,
// half up ("19.47"), as the sweeps column holds it.
std::string SweepsText(std::uint64_t polls, std::int32_t cells);

// A row read back: what the plot needs of it.
struct StudyRow {
  StudyRun run;
  StudyOutcome outcome;
  std::uint64_t pollsMax = 0;  // the sweep's --polls-max
};

// Reads a study CSV: the header line as StudyCsvHeader writes it, then a
// row a run, each line ending in "\n" or "\r\n", a UTF-8 byte order mark at
// the start skipped; at most 256 MiB, a line at most 4096 bytes. A row must be
// one that a study can write: radius 18 or 30, 1 <= low <= high <= 6, counts
// of cells within the board, colour1..colour6 adding up to live, settled_at
// from 1 to polls when settled and empty otherwise, cells the board's,
// sweeps exactly SweepsText(settled_at, cells) when settled and empty
// otherwise, polls_max at least polls, and each run once.
// Appends the rows; false with a one-line `error` that names the line or
// the limit when the text is not one.
bool ParseStudyCsv(std::string_view text, std::vector<StudyRow>& rows, std::string& error);

// The same, read from the file at `path` ("-": standard input) a line at a
// time, holding one line besides the rows; the error gives the system's
// reason when it cannot be read.
bool ReadStudyCsv(const std::string& path, std::vector<StudyRow>& rows, std::string& error);
