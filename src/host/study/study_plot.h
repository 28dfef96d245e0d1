#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/study/study_csv.h"
#include "services/observe/fate.h"

// How a run ended, as the figures sort them: the fates of the CSV's fate
// column (Fate, in its order). The table kFates in study_plot.cpp gives each
// its name and its fill.
constexpr std::size_t kFateCount = 4;

Fate FateOf(const StudyRow& row);

// A run's time to settle in sweeps of its board: settled_at / cells.
double SettleSweeps(const StudyRow& row);

// One window on one board: its runs by fate, and the quartiles of the
// settle times of the runs that settled (linear interpolation between the
// sorted times: the p-quantile of n times is at 0-based rank p * (n - 1)).
struct WindowSummary {
  StudyWindow window;
  std::size_t runs = 0;
  std::array<std::size_t, kFateCount> byFate{};
  std::size_t settled = 0;  // the runs with a time; the quartiles are of these
  double lower = 0, median = 0, upper = 0;
};

struct BoardSummary {
  int radius = 18;
  int cells = 0;
  std::vector<WindowSummary> windows;  // low first, then high
};

// What a figure says about a sweep, from its rows alone.
struct StudySummary {
  std::vector<BoardSummary> boards;  // radius order
  std::size_t runs = 0;
  std::size_t windows = 0;                          // distinct windows over the boards
  std::vector<TimeOfDay> clocks;                    // distinct, in order of the day
  std::uint64_t pollsMaxLow = 0, pollsMaxHigh = 0;  // the range of polls_max
};

// Depends only on the rows' content, not on their order.
StudySummary SummarizeStudy(const std::vector<StudyRow>& rows);

enum class FigureFormat { Png, Svg, Pdf };

// The format that a file's name asks for by its extension (any case); "-"
// is a PNG on standard output. Nothing for any other name.
std::optional<FigureFormat> FigureFormatOf(const std::string& path);

enum class FigureKind {
  Windows,  // per board, each window's share of runs by fate and its settle time
  Clocks,   // per board, windows x clocks, each run coloured by fate and time
};

// The figure of `rows` as the bytes of a file of `format`; false with
// `error` when the library fails. The same rows give the same bytes: the
// PDF carries no date.
bool DrawStudyFigure(const std::vector<StudyRow>& rows, FigureKind kind, FigureFormat format, std::string& bytes,
                     std::string& error);

// The fixed colour scale of settle times, shared by every figure so that
// figures of different sweeps compare: viridis from kScaleLowest (dark) to
// kScaleHighest (light) sweeps on a log scale, times outside it at its ends.
constexpr double kScaleLowest = 0.1, kScaleHighest = 10000;
struct Rgb {
  double r, g, b;
};
Rgb ScaleColour(double sweeps);
