#pragma once
#include <optional>
#include <string>
#include <vector>

#include "host/study/study_csv.h"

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
