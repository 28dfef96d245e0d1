#include "host/study/study_plot.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "host/study/clock_columns.h"
#include "host/study/study_curves_plot.h"
#include "host/study/study_drawing.h"
#include "host/study/study_legend.h"
#include "host/study/study_panels.h"
#include "host/study/study_summary.h"
#include "services/text/grouped_number.h"

namespace {

constexpr double kMargin = kFigureMargin;

// The sweep's parameters, from the rows alone.
std::string Parameters(const StudySummary& s) {
  std::string boards;
  for (const BoardSummary& b : s.boards) boards += (boards.empty() ? "" : "; ") + BoardName(b);
  std::string caption = std::to_string(s.boards.size()) + (s.boards.size() == 1 ? " board (" : " boards (") + boards +
                        ") × " + std::to_string(s.windows) + (s.windows == 1 ? " window × " : " windows × ") +
                        std::to_string(s.clocks.size()) + (s.clocks.size() == 1 ? " clock" : " clocks") + " = " +
                        GroupedNumber(s.runs) + (s.runs == 1 ? " run" : " runs");
  if (s.runs > 0) {
    caption += ", --polls-max " + GroupedNumber(s.pollsMaxLow);
    if (s.pollsMaxHigh != s.pollsMaxLow) caption += " to " + GroupedNumber(s.pollsMaxHigh);
  }
  return caption + ".";
}

const char* Title(FigureKind kind) {
  return kind == FigureKind::Windows  ? "Quolbrin study: the fate of runs and their time to end, by rule window."
         : kind == FigureKind::Clocks ? "Quolbrin study: each run by rule window and clock."
                                      : "Quolbrin study: the share of live cells over time, by rule window.";
}

using Curves = std::vector<std::vector<CurvePoint>>;

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The clocks' figure's panels: side by side where every clock has a cell
// of some width, else one above the other; a cell at least 1 point wide,
// consecutive clocks folded into one where they would be narrower.
struct ClocksPlacing {
  bool sideBySide = false;
  double panelW = 0;
  ClocksGrid grid;
};

ClocksPlacing PlaceClocks(const StudySummary& s, double width, double rowH) {
  ClocksPlacing p;
  const double boards = static_cast<double>(std::max<std::size_t>(s.boards.size(), 1));
  const double clocks = static_cast<double>(std::max<std::size_t>(s.clocks.size(), 1));
  const double sideGrid = (width - kPanelGap * (boards - 1)) / boards - kLabelW;
  p.sideBySide = boards > 1 && sideGrid >= 4 * clocks;
  p.panelW = p.sideBySide ? sideGrid + kLabelW : width;
  const double grid = p.panelW - kLabelW;
  p.grid.rowH = rowH;
  p.grid.perColumn = ClocksPerColumn(s.clocks.size(), static_cast<std::size_t>(std::max(1.0, std::floor(grid))));
  const std::size_t per = p.grid.perColumn;
  const double columns = static_cast<double>(std::max<std::size_t>((s.clocks.size() + per - 1) / per, 1));
  p.grid.cellW = std::min(18.0, grid / columns);
  p.grid.clockNames = per == 1 && p.grid.cellW >= 7;
  return p;
}

std::string Explanation(const StudySummary& s, FigureKind kind, const FigureStyle& style) {
  if (kind == FigureKind::Curves)
    return "Each panel: the share of the board's cells that are live against sweeps of the board (log scale), the "
           "median over the runs (line) and their interquartile range (band); a run that has ended keeps its last "
           "value.";
  if (kind == FigureKind::Windows)
    return "Bars: each window's share of runs that died, settled, cycle or are still open, with its 95% Wilson score "
           "interval. Marks: the median time to end of the runs that died (circles) and settled (squares), in sweeps "
           "of the board; lines: their interquartile range.";
  const std::size_t per = PlaceClocks(s, style.size.width - 2 * kMargin, kRowH).grid.perColumn;
  if (per == 1)
    return "Each cell is one run, coloured by its time to end: white-hatched when it died, plain when it settled; "
           "dark-hatched when it cycles or is still open.";
  return "A run's cell would be under 1 pt wide, so each column folds " + GroupedNumber(per) +
         " consecutive clocks: a cell stacks its runs' fates by share, a fate that ends coloured by its median time, "
         "white-hatched when it died.";
}

// The figure onto `cr`, `width` points wide; the height it takes.
double Draw(cairo_t* cr, const StudySummary& s, const std::vector<StudyRow>& rows, const Curves* curves,
            FigureKind kind, const FigureStyle& style, double rowH) {
  const double width = style.size.width - 2 * kMargin;
  double y = kMargin;
  if (!style.bare) {
    y += WrappedText(cr, Title(kind), kMargin, y, kTitleText, width, 0, true);
    y += WrappedText(cr, Parameters(s) + " " + Explanation(s, kind, style), kMargin, y + 1, kText, width, 0.15) + 7;
  }
  if (s.runs == 0) {
    Text(cr, "no runs", kMargin, y, kText);
    y += 12;
  }
  if (kind == FigureKind::Curves) {
    y += CurvesPanels(cr, s, rows, *curves, kMargin, y, width, rowH);
    return y + CurvesKey(cr, kMargin, y + 2, width) + 2 + kMargin;
  }
  if (kind == FigureKind::Windows) {
    for (const BoardSummary& b : s.boards) {
      WindowsPanel(cr, b, kMargin, y, width, rowH);
      y += kWindowsHead + rowH * static_cast<double>(b.windows.size()) + kWindowsFoot + 4;
    }
  } else {
    const ClocksPlacing p = PlaceClocks(s, width, rowH);
    double tallest = 0;
    for (std::size_t i = 0; i < s.boards.size(); ++i) {
      const double px = kMargin + (p.sideBySide ? static_cast<double>(i) * (p.panelW + kPanelGap) : 0);
      double h = 0;
      ClocksPanel(cr, s.boards[i], rows, s.clocks, px, y, p.grid, h);
      if (p.sideBySide) {
        tallest = std::max(tallest, h);
      } else {
        y += h + 8;
      }
    }
    y += p.sideBySide ? tallest + 8 : 0;
  }
  y += Legend(cr, kMargin, y + 2, width, kind == FigureKind::Windows) + 2;
  return y + kMargin;
}

// The height the figure takes with rows `rowH` high, measured on a
// surface that keeps nothing.
double Measure(const StudySummary& s, const std::vector<StudyRow>& rows, const Curves* curves, FigureKind kind,
               const FigureStyle& style, double rowH) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  cairo_t* cr = cairo_create(surface);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  const double height = Draw(cr, s, rows, curves, kind, style, rowH);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return height;
}

// The rows' height that fills the height given (kRowH when none is), and
// the page's height; false when even kRowH is too tall for it.
bool FitRows(const StudySummary& s, const std::vector<StudyRow>& rows, const Curves* curves, FigureKind kind,
             const FigureStyle& style, double& rowH, double& height) {
  const double least = Measure(s, rows, curves, kind, style, kRowH);
  rowH = kRowH;
  height = least;
  if (style.size.height <= 0) return true;
  if (style.size.height + 1e-9 < least) return false;
  // The height grows by the rows down for each point a row grows.
  const double perPoint = Measure(s, rows, curves, kind, style, kRowH + 1) - least;
  if (perPoint > 0) rowH = std::min(kMostRowH, kRowH + (style.size.height - least) / perPoint);
  height = style.size.height;
  return true;
}

std::string Mm(double points) { return std::to_string(static_cast<long>(std::ceil(points / kPointsPerMm))) + " mm"; }

std::string TooShort(const StudySummary& s, const std::vector<StudyRow>& rows, const Curves* curves, FigureKind kind,
                     const FigureStyle& style) {
  double rowH = 0, height = 0;
  if (FitRows(s, rows, curves, kind, style, rowH, height)) return "";
  const char* name = kind == FigureKind::Windows  ? "the windows' figure"
                     : kind == FigureKind::Clocks ? "the clocks' figure"
                                                  : "the curves' figure";
  return std::string("--plot-size: ") + name + " needs at least " + Mm(Measure(s, rows, curves, kind, style, kRowH)) +
         " of height at " + Mm(style.size.width) + " wide, not " + Mm(style.size.height);
}

bool DrawFigure(const std::vector<StudyRow>& rows, const Curves* curves, FigureKind kind, FigureFormat format,
                const FigureStyle& style, std::string& bytes, std::string& error);

// The caption as the SVG's description, right after its opening tag.
void DescribeSvg(std::string& svg, const std::string& caption) {
  const std::size_t open = svg.find("<svg");
  const std::size_t end = open == std::string::npos ? open : svg.find('>', open);
  if (end == std::string::npos) return;
  std::string text;
  for (const char c : caption) {
    if (c == '&')
      text += "&amp;";
    else if (c == '<')
      text += "&lt;";
    else if (c == '>')
      text += "&gt;";
    else
      text += c;
  }
  svg.insert(end + 1, "\n<desc>" + text + "</desc>");
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define QUOLBRIN_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUOLBRIN_LSAN 1
#endif
#endif
#ifdef QUOLBRIN_LSAN
// fontconfig links the patterns that pango's font map keeps for the life of
// the process by offsets rather than pointers, which LeakSanitizer cannot
// follow, so it takes them for leaks when a figure's process exits.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
// Nor does the tally of those suppressed belong on standard error, where a
// usage error is one line: a figure's height is measured before any run.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

std::optional<FigureFormat> FigureFormatOf(const std::string& path) {
  if (path == "-") return FigureFormat::Png;
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return std::nullopt;
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "png") return FigureFormat::Png;
  if (ext == "svg") return FigureFormat::Svg;
  if (ext == "pdf") return FigureFormat::Pdf;
  return std::nullopt;
}

std::string FigureCaption(const StudySummary& s, FigureKind kind, const FigureStyle& style) {
  return std::string(Title(kind)) + " " + Parameters(s) + " " + Explanation(s, kind, style);
}

std::string FigureFitError(const StudySummary& s, FigureKind kind, const FigureStyle& style) {
  // The clocks' figure draws no run of a summary without rows: its layout
  // is the same.
  const Curves none;
  return style.size.height <= 0 ? "" : TooShort(s, {}, &none, kind, style);
}

bool DrawStudyFigure(const std::vector<StudyRow>& rows, FigureKind kind, FigureFormat format, std::string& bytes,
                     std::string& error) {
  return DrawStudyFigure(rows, kind, format, FigureStyle{}, bytes, error);
}

bool DrawStudyFigure(const std::vector<StudyRow>& rows, FigureKind kind, FigureFormat format, const FigureStyle& style,
                     std::string& bytes, std::string& error) {
  const Curves none(kind == FigureKind::Curves ? rows.size() : 0);
  return DrawFigure(rows, &none, kind, format, style, bytes, error);
}

bool DrawCurvesFigure(const std::vector<StudyRow>& rows, const std::vector<std::vector<CurvePoint>>& curves,
                      FigureFormat format, const FigureStyle& style, std::string& bytes, std::string& error) {
  return DrawFigure(rows, &curves, FigureKind::Curves, format, style, bytes, error);
}

namespace {

bool DrawFigure(const std::vector<StudyRow>& rows, const Curves* curves, FigureKind kind, FigureFormat format,
                const FigureStyle& style, std::string& bytes, std::string& error) {
  const StudySummary s = SummarizeStudy(rows);
  double rowH = kRowH, height = 0;
  if (!FitRows(s, rows, curves, kind, style, rowH, height)) {
    error = TooShort(s, rows, curves, kind, style);
    return false;
  }
  const double width = style.size.width;
  const std::string caption = FigureCaption(s, kind, style);
  bytes.clear();
  cairo_surface_t* surface = nullptr;
  const int pixelsW = PixelsAt300Dpi(width), pixelsH = PixelsAt300Dpi(height);
  if (format == FigureFormat::Png) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixelsW, pixelsH);
  } else if (format == FigureFormat::Svg) {
    surface = cairo_svg_surface_create_for_stream(Append, &bytes, width, height);
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PT);
  } else {
    surface = cairo_pdf_surface_create_for_stream(Append, &bytes, width, height);
    // The same rows, the same bytes: no date of making.
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "Quolbrin study");
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_SUBJECT, caption.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "quolbrin study");
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, "");
  }
  cairo_t* cr = cairo_create(surface);
  if (format == FigureFormat::Png) cairo_scale(cr, pixelsW / width, pixelsH / height);
  // The same layout on every surface: metrics unhinted.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  Draw(cr, s, rows, curves, kind, style, rowH);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (status == CAIRO_STATUS_SUCCESS && format == FigureFormat::Png)
    status = cairo_surface_write_to_png_stream(surface, Append, &bytes);
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = cairo_status_to_string(status);
    return false;
  }
  if (format == FigureFormat::Svg) DescribeSvg(bytes, caption);
  return true;
}

}  // namespace
