/*
 * Turns a sweep's rows into a finished PNG, SVG or PDF held in a string. DrawStudyFigure
 * summarises the rows, works out the page's size, makes a cairo surface of that size, and has Draw
 * put the title, the panels side by side and the legend on it. The size is fixed before anything
 * is drawn, so FigureWidth and FigureHeight repeat the offsets that Draw and the panels use, and
 * must follow any change to them. Append gathers what cairo writes, and the bytes are complete
 * only once the surface is finished.
 */
#include "host/study/study_plot.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "host/study/clock_columns.h"
#include "host/study/study_drawing.h"
#include "host/study/study_legend.h"
#include "host/study/study_panels.h"
#include "host/study/study_summary.h"
#include "services/text/grouped_number.h"

namespace {

// Points of the figure; the PNG has kPngScale pixels a point.
constexpr double kPngScale = 2.0;

// The sweep's parameters, from the rows alone.
std::string Caption(const StudySummary& s) {
  std::string boards;
  for (const BoardSummary& b : s.boards) boards += (boards.empty() ? "" : "; ") + BoardName(b);
  std::string caption = std::to_string(s.boards.size()) + (s.boards.size() == 1 ? " board (" : " boards (") + boards +
                        ") × " + std::to_string(s.windows) + (s.windows == 1 ? " window × " : " windows × ") +
                        std::to_string(s.clocks.size()) + (s.clocks.size() == 1 ? " clock" : " clocks") + " = " +
                        GroupedNumber(s.runs) + (s.runs == 1 ? " run" : " runs");
  // A sweep without runs has no limit to name. Rows made under different limits show the lowest
  // and the highest.
  if (s.runs > 0) {
    caption += ", --polls-max " + GroupedNumber(s.pollsMaxLow);
    if (s.pollsMaxHigh != s.pollsMaxLow) caption += " to " + GroupedNumber(s.pollsMaxHigh);
  }
  return caption;
}

// Cairo calls this with one piece of the file at a time, `closure` being the string to add to, so
// that string must outlive the surface.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The clocks' figure's columns.
std::size_t Columns(const StudySummary& s) {
  const std::size_t per = ClocksPerColumn(s.clocks.size());
  // Rounded up, so that a last column that is only partly filled still counts: 251 clocks at 2 to
  // a column make 126 columns.
  return (s.clocks.size() + per - 1) / per;
}

// A run's cell in the clocks' figure: narrower as the clocks are more, so
// that a panel stays within a page's half.
double CellWidth(const StudySummary& s) {
  // 10 columns stop at the 18-point limit, 40 get 10 points each and 200 get 2. Past 800 the
  // 0.5-point floor holds and the cells grow wider than 400 points in all. Without clocks there
  // are no columns to divide by, hence the test first.
  return s.clocks.empty() ? 18 : std::clamp(400.0 / static_cast<double>(Columns(s)), 0.5, 18.0);
}

// A panel's width with the gap after it.
double PanelWidth(const StudySummary& s, FigureKind kind) {
  if (kind == FigureKind::Windows) return kPanelW + kPanelGap;
  // At least the board's name in its 12-point bold.
  return std::max(kLabelW + CellWidth(s) * static_cast<double>(Columns(s)), 190.0) + kPanelGap;
}

double FigureWidth(const StudySummary& s, FigureKind kind) {
  // An empty sweep is given the width of one panel.
  const double panels = PanelWidth(s, kind) * static_cast<double>(std::max<std::size_t>(s.boards.size(), 1));
  // A margin of 20 on both sides, less the gap that PanelWidth adds after the last panel, and at
  // least 760 points however few the panels.
  return std::max(2 * 20 + panels - kPanelGap, 760.0);
}

// The figure onto `cr`, whose size is `width` x `height` points.
void Draw(cairo_t* cr, const StudySummary& s, const std::vector<StudyRow>& rows, FigureKind kind) {
  // The whole page is painted white first, as a new RGB24 image starts out black.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  const double margin = 20;
  Text(cr,
       kind == FigureKind::Windows ? "Quolbrin study: the fate of runs and their time to settle, by rule window"
                                   : "Quolbrin study: each run by rule window and clock",
       margin, margin, 15, Align::Left, true);
  Text(cr, Caption(s), margin, margin + 22, 9.5);
  Text(cr,
       kind == FigureKind::Windows
           ? "Bars: the share of each window's runs by fate. Squares: the median time to settle of the runs that "
             "settled; lines: their interquartile range."
       : ClocksPerColumn(s.clocks.size()) == 1
           ? "Each cell is one run: coloured by its time to settle or die, hatched when it cycles or is still open."
           : "Past " + std::to_string(kMostClockColumns) + " clocks each column folds " +
                 GroupedNumber(ClocksPerColumn(s.clocks.size())) +
                 " of them: a cell stacks its runs' fates by share, a timed fate coloured by its median time.",
       margin, margin + 36, 9.5, Align::Left, false, 0.2);
  // The panels start 82 points down, the 82 in FigureHeight.
  double y = margin + 62, tallest = 0;
  if (s.runs == 0) {
    Text(cr, "no runs", margin, y, 12);
    // Stands in for a panel's height so that the legend clears the message; FigureHeight allows
    // the same 20.
    tallest = 20;
  }
  const double cellW = CellWidth(s);
  for (std::size_t i = 0; i < s.boards.size(); ++i) {
    const double px = margin + static_cast<double>(i) * PanelWidth(s, kind);
    double h = 0;
    if (kind == FigureKind::Windows) {
      WindowsPanel(cr, s.boards[i], px, y);
      // WindowsPanel reports no height, so it is worked out here from its 44-point head, its rows
      // and 26 points for the axis below.
      h = 44 + kRowH * static_cast<double>(s.boards[i].windows.size()) + 26;
    } else {
      ClocksPanel(cr, s.boards[i], rows, s.clocks, px, y, cellW, h);
    }
    // Boards may have different numbers of windows; the legend goes below the tallest panel.
    tallest = std::max(tallest, h);
  }
  Legend(cr, margin, y + tallest + 14, kind == FigureKind::Windows);
}

double FigureHeight(const StudySummary& s, FigureKind kind) {
  std::size_t most = 0;
  for (const BoardSummary& b : s.boards) most = std::max(most, b.windows.size());
  const double rows = kRowH * static_cast<double>(most);
  // The same 8-point test as in ClocksPanel, choosing the same head; if the two differed, the page
  // would not fit the panel.
  const bool labels = CellWidth(s) >= 8;
  const double panel = kind == FigureKind::Windows ? 44 + rows + 26 : (labels ? 70 : 24) + rows;
  // The panels' start, the tallest panel or the 20 points of an empty sweep, the 14-point gap Draw
  // leaves above the legend, then room for the legend and the bottom edge.
  return 82 + std::max(panel, 20.0) + 14 + 52 + 10;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer with this macro and Clang through __has_feature, which is tested on
// a line of its own because a preprocessor without it could not parse the call.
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
#endif

std::optional<FigureFormat> FigureFormatOf(const std::string& path) {
  if (path == "-") return FigureFormat::Png;
  const std::size_t dot = path.rfind('.');
  // A dot followed by a slash belongs to a directory: "plots.d/figure" has no extension.
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return std::nullopt;
  std::string ext = path.substr(dot + 1);
  // Through unsigned char, since std::tolower is undefined for a negative char.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "png") return FigureFormat::Png;
  if (ext == "svg") return FigureFormat::Svg;
  if (ext == "pdf") return FigureFormat::Pdf;
  return std::nullopt;
}

bool DrawStudyFigure(const std::vector<StudyRow>& rows, FigureKind kind, FigureFormat format, std::string& bytes,
                     std::string& error) {
  const StudySummary s = SummarizeStudy(rows);
  const double width = FigureWidth(s, kind);
  const double height = FigureHeight(s, kind);
  // Append only adds, so whatever the caller's string held would end up before the figure.
  bytes.clear();
  cairo_surface_t* surface = nullptr;
  if (format == FigureFormat::Png) {
    // Rounded up to whole pixels so that a fractional size loses no edge: 760 points make 1520
    // pixels, 760.3 make 1521.
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(std::ceil(width * kPngScale)),
                                         static_cast<int>(std::ceil(height * kPngScale)));
  } else if (format == FigureFormat::Svg) {
    surface = cairo_svg_surface_create_for_stream(Append, &bytes, width, height);
  } else {
    surface = cairo_pdf_surface_create_for_stream(Append, &bytes, width, height);
    // The same rows, the same bytes: no date of making.
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "Quolbrin study");
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "quolbrin study");
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, "");
  }
  // Cairo reports a failure through a status, not a null pointer, so the calls from here on need
  // no checks and the status is read once after drawing.
  cairo_t* cr = cairo_create(surface);
  // Lets Draw work in points on the PNG too; SVG and PDF surfaces are already measured in them.
  if (format == FigureFormat::Png) cairo_scale(cr, kPngScale, kPngScale);
  // The same layout on every surface: metrics unhinted.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  Draw(cr, s, rows, kind);
  // Read before the context is destroyed, because an error in drawing is kept there.
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (status == CAIRO_STATUS_SUCCESS && format == FigureFormat::Png)
    status = cairo_surface_write_to_png_stream(surface, Append, &bytes);
  // Writes out what an SVG or PDF still holds, through Append, so `bytes` must not be used before
  // this. The surface's status is read afterwards to catch an error in that last writing.
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  // On failure `bytes` may hold part of a file; it counts only when true is returned.
  if (status != CAIRO_STATUS_SUCCESS) {
    error = cairo_status_to_string(status);
    return false;
  }
  return true;
}
