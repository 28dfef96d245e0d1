#pragma once
#include <optional>
#include <string>
#include <vector>

#include "host/study/figure_size.h"
#include "host/study/study_csv.h"
#include "host/study/study_summary.h"

enum class FigureFormat { Png, Svg, Pdf };

// The format that a file's name asks for by its extension (any case); "-"
// is a PNG on standard output. Nothing for any other name.
std::optional<FigureFormat> FigureFormatOf(const std::string& path);

enum class FigureKind {
  Windows,  // per board, each window's share of runs by fate and its time to end
  Clocks,   // per board, windows x clocks, each run coloured by fate and time
  Curves,   // per board and window, the share of cells live over time
};

// Points between the page's edge and what is drawn.
inline constexpr double kFigureMargin = 6;

// How a figure is set: its printed size, and whether its title and caption
// are drawn (bare: not; they are in the file's metadata either way).
struct FigureStyle {
  FigureSize size = PageSize();
  bool bare = false;
};

// The figure's title and caption as one paragraph, as the file's metadata
// holds it and --plot-caption writes it.
std::string FigureCaption(const StudySummary& s, FigureKind kind, const FigureStyle& style = {});

// Why the figure of `s` does not fit the height that `style` gives it; ""
// when it does, or when its height follows what is drawn.
std::string FigureFitError(const StudySummary& s, FigureKind kind, const FigureStyle& style);

// The figure of `rows` as the bytes of a file of `format`; false with
// `error` when it does not fit its size or the library fails. The same rows
// give the same bytes: the PDF carries no date.
bool DrawStudyFigure(const std::vector<StudyRow>& rows, FigureKind kind, FigureFormat format, const FigureStyle& style,
                     std::string& bytes, std::string& error);
bool DrawStudyFigure(const std::vector<StudyRow>& rows, FigureKind kind, FigureFormat format, std::string& bytes,
                     std::string& error);

// The curves' figure of `rows` and their curves (one per row, in order).
bool DrawCurvesFigure(const std::vector<StudyRow>& rows, const std::vector<std::vector<CurvePoint>>& curves,
                      FigureFormat format, const FigureStyle& style, std::string& bytes, std::string& error);
