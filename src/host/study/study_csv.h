#pragma once
#include <string>
#include <vector>

#include "host/study/study_plan.h"
#include "host/study/study_run.h"

// The header line, with its newline.
const char* StudyCsvHeader();

// One run's line, with its newline: RFC 4180, the keys field quoted.
std::string StudyCsvRow(const StudyRun& run, const StudyOutcome& outcome);

// A row read back: what the plot needs of it.
struct StudyRow {
  StudyRun run;
  StudyOutcome outcome;
};

// Reads a study CSV (a header line as StudyCsvHeader writes it, then rows):
// false with a one-line `error` naming the line when it is not one.
bool ParseStudyCsv(const std::string& text, std::vector<StudyRow>& rows, std::string& error);
