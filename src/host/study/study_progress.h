#pragma once
#include <chrono>
#include <cstddef>
#include <string>

// A sweep's progress on stderr: a bar redrawn in place on a terminal, a
// plain line every few seconds elsewhere.
struct Progress {
  bool enabled = false, tty = false;
  std::size_t total = 0;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now(), last{};
  bool drawn = false;
  std::size_t drawnLength = 0;  // of the bar's line, to blank what a shorter one leaves
};

// Redraws the bar (at most four times a second unless `force`), or writes
// a line when five seconds have passed or all runs are done.
void ShowProgress(Progress& p, std::size_t done, bool force);

// Ends the bar's line.
void FinishProgress(const Progress& p);

// The progress bar's line for a terminal `columns` wide, without its
// carriage return: shorter than the width, so that it never wraps. The bar
// narrows to fit, then the words go, the count last.
std::string ProgressBarLine(std::size_t done, std::size_t total, const std::string& elapsed, const std::string& left,
                            std::size_t columns);
