#include "host/study/study_plot.h"
#include "services/common/grouped_number.h"
#include "services/common/key_record.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace {

// A fate's look: a grey that reads without colour, hatched or not, and
// whether a run of it has a time that the colour scale shows instead.
struct FateLook {
  const char* name;
  double grey;
  bool hatched;
  bool timed;
};

// Indexed by Fate.
constexpr FateLook kFates[kFateCount] = {
    {"open at polls_max", 1.00, true, false},
    {"died", 0.08, false, true},
    {"settled", 0.30, false, true},
    {"cycling", 0.70, true, false},
};

const FateLook& Look(std::size_t fate) { return kFates[fate]; }

// The order of the share bars and the legend: the fates that end a run,
// quickest first, then the runs still open.
constexpr std::size_t kShownOrder[kFateCount] = {
    static_cast<std::size_t>(Fate::Died), static_cast<std::size_t>(Fate::Settled),
    static_cast<std::size_t>(Fate::Cycling), static_cast<std::size_t>(Fate::Open)};

// The font: DejaVu Sans (fonts-dejavu-core), through fontconfig.
constexpr const char* kFont = "DejaVu Sans";

// Points of the figure; the PNG has kPngScale pixels a point.
constexpr double kPngScale = 2.0;

double Quantile(const std::vector<double>& sorted, double p) {
  const double rank = p * static_cast<double>(sorted.size() - 1);
  const std::size_t below = static_cast<std::size_t>(std::floor(rank));
  const std::size_t above = std::min(below + 1, sorted.size() - 1);
  return sorted[below] + (rank - static_cast<double>(below)) * (sorted[above] - sorted[below]);
}

int ClockKey(const TimeOfDay& t) { return ((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths; }

bool WindowBefore(const StudyWindow& a, const StudyWindow& b) {
  return a.low != b.low ? a.low < b.low : a.high < b.high;
}

// ---- drawing ----

enum class Align { Left, Centre, Right };

// `text` at (x, y), y its top; its width.
double Text(cairo_t* cr, const std::string& text, double x, double y, double size, Align align = Align::Left,
            bool bold = false, double grey = 0.0) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string(kFont);
  pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
  if (bold) pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  int w = 0, h = 0;
  pango_layout_get_size(layout, &w, &h);
  const double width = static_cast<double>(w) / PANGO_SCALE;
  const double left = align == Align::Left ? x : align == Align::Centre ? x - width / 2 : x - width;
  cairo_set_source_rgb(cr, grey, grey, grey);
  cairo_move_to(cr, left, y);
  pango_cairo_show_layout(cr, layout);
  pango_font_description_free(font);
  g_object_unref(layout);
  return width;
}

// Text whose middle is at y.
double TextMid(cairo_t* cr, const std::string& text, double x, double y, double size, Align align = Align::Left) {
  return Text(cr, text, x, y - size * 0.62, size, align);
}

void Line(cairo_t* cr, double x0, double y0, double x1, double y1, double width, double grey = 0.0) {
  cairo_set_source_rgb(cr, grey, grey, grey);
  cairo_set_line_width(cr, width);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
}

// A rectangle as a fate shows: the figures' cells, bars and swatches all
// come from here, so the legend is what is drawn. `colour` replaces the
// grey of a timed fate.
void FillFate(cairo_t* cr, std::size_t fate, double x, double y, double w, double h,
              std::optional<Rgb> colour = std::nullopt) {
  const FateLook& look = Look(fate);
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  if (colour)
    cairo_set_source_rgb(cr, colour->r, colour->g, colour->b);
  else
    cairo_set_source_rgb(cr, look.grey, look.grey, look.grey);
  cairo_fill_preserve(cr);
  if (look.hatched) {
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0.35, 0.35, 0.35);
    cairo_set_line_width(cr, 0.6);
    for (double d = -h; d < w + h; d += 3.0) {
      cairo_move_to(cr, x + d, y + h);
      cairo_line_to(cr, x + d + h, y);
    }
    cairo_stroke(cr);
  } else {
    cairo_new_path(cr);
  }
  cairo_restore(cr);
}

void Outline(cairo_t* cr, double x, double y, double w, double h, double width = 0.5) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, width);
  cairo_rectangle(cr, x, y, w, h);
  cairo_stroke(cr);
}

std::string Power(int exponent) {
  static const char* const kSuper[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
  if (exponent == 0) return "1";
  if (exponent == 1) return "10";
  std::string s = "10";
  if (exponent < 0) s += "⁻";
  for (const char c : std::to_string(std::abs(exponent))) s += kSuper[c - '0'];
  return s;
}

std::string Decimal(double v) {
  char text[32];
  std::snprintf(text, sizeof text, v >= 100 ? "%.0f" : v >= 10 ? "%.1f" : "%.2f", v);
  return text;
}

std::string WindowName(const StudyWindow& w) {
  char text[16];
  std::snprintf(text, sizeof text, "[%d, %d]", w.low, w.high);
  return text;
}

std::string BoardName(const BoardSummary& b) {
  return "radius " + std::to_string(b.radius) + ", " + std::to_string(b.cells) + " cells";
}

// The sweep's parameters, from the rows alone.
std::string Caption(const StudySummary& s) {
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
  return caption;
}

// x of `sweeps` on a log axis from kScaleLowest to kScaleHighest.
double LogX(double sweeps, double x0, double width) {
  const double lo = std::log10(kScaleLowest), hi = std::log10(kScaleHighest);
  const double v = std::clamp(std::log10(std::max(sweeps, 1e-300)), lo, hi);
  return x0 + (v - lo) / (hi - lo) * width;
}

// The colour bar and the fates' swatches, from `y`; the height used.
double Legend(cairo_t* cr, double x, double y, bool markers) {
  double cx = x;
  for (const std::size_t f : kShownOrder) {
    if (!markers && kFates[f].timed) {
      // As the grid shows it: chips of the time scale.
      for (int k = 0; k < 4; ++k) FillFate(cr, f, cx + 4 * k, y, 4, 10, ScaleColour(std::pow(10, k)));
    } else {
      FillFate(cr, f, cx, y, 16, 10);
    }
    Outline(cr, cx, y, 16, 10);
    const std::string name = kFates[f].name;
    cx += 20 + Text(cr, !markers && kFates[f].timed ? name + ", coloured by its time" : name, cx + 20, y - 1, 9) + 16;
  }
  if (markers) {
    Line(cr, cx, y + 5, cx + 22, y + 5, 1.5);
    cairo_rectangle(cr, cx + 7.5, y + 1.5, 7, 7);
    const Rgb c = ScaleColour(10);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);
    Text(cr, "median and interquartile range of the runs that settled", cx + 28, y - 1, 9);
  }
  // The scale: a fixed gradient with its decades.
  const double by = y + 22, bw = 300, bh = 10;
  Text(cr, "time to settle, sweeps of the board (polls / cells):", x, by - 1, 9);
  const double bx = x + 250;
  for (int i = 0; i < 300; ++i) {
    const double t = (i + 0.5) / 300.0;
    const double sweeps =
        std::pow(10, std::log10(kScaleLowest) + t * (std::log10(kScaleHighest) - std::log10(kScaleLowest)));
    const Rgb c = ScaleColour(sweeps);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_rectangle(cr, bx + i * bw / 300.0, by, bw / 300.0 + 0.3, bh);
    cairo_fill(cr);
  }
  Outline(cr, bx, by, bw, bh);
  for (int e = -1; e <= 4; ++e) {
    const double tx = LogX(std::pow(10, e), bx, bw);
    Line(cr, tx, by + bh, tx, by + bh + 3, 0.5);
    Text(cr, Power(e), tx, by + bh + 3, 8, Align::Centre);
  }
  return 52;
}

// Figure 1: a panel a board, a row a window.
constexpr double kRowH = 15, kLabelW = 44, kShareW = 90, kShareGap = 24, kTimeW = 210, kNumbersW = 136, kPanelGap = 26;
constexpr double kPanelW = kLabelW + kShareW + kShareGap + kTimeW + 8 + kNumbersW;

void WindowsPanel(cairo_t* cr, const BoardSummary& b, double x, double y) {
  Text(cr, BoardName(b), x, y, 12, Align::Left, true);
  const double sx = x + kLabelW, tx = sx + kShareW + kShareGap, nx = tx + kTimeW + 8;
  const double top = y + 44, rows = static_cast<double>(b.windows.size()) * kRowH;
  // Axes: shares and sweeps above, polls (the secondary label) below.
  Text(cr, "share of runs", sx + kShareW / 2, y + 18, 8, Align::Centre);
  Text(cr, "time to settle, sweeps", tx + kTimeW / 2, y + 18, 8, Align::Centre);
  Text(cr, "settled: median (IQR)", nx, y + 18, 8);
  for (int p = 0; p <= 100; p += 50) {
    const double px = sx + kShareW * p / 100.0;
    Text(cr, std::to_string(p) + "%", px, top - 12, 7, Align::Centre);
    Line(cr, px, top - 2, px, top + rows, 0.3, 0.7);
  }
  for (int e = -1; e <= 4; ++e) {
    const double px = LogX(std::pow(10, e), tx, kTimeW);
    Text(cr, Power(e), px, top - 12, 7, Align::Centre);
    Line(cr, px, top - 2, px, top + rows, 0.3, 0.7);
  }
  const double lo = std::log10(kScaleLowest * b.cells), hi = std::log10(kScaleHighest * b.cells);
  for (int e = static_cast<int>(std::ceil(lo)); e <= static_cast<int>(std::floor(hi)); ++e) {
    const double px = LogX(std::pow(10, e) / b.cells, tx, kTimeW);
    Line(cr, px, top + rows, px, top + rows + 3, 0.5);
    Text(cr, Power(e), px, top + rows + 3, 7, Align::Centre);
  }
  Text(cr, "polls (sweeps × " + GroupedNumber(static_cast<std::uint64_t>(b.cells)) + ")", tx + kTimeW / 2,
       top + rows + 13, 8, Align::Centre);
  Outline(cr, tx, top - 2, kTimeW, rows + 2, 0.5);
  for (std::size_t i = 0; i < b.windows.size(); ++i) {
    const WindowSummary& w = b.windows[i];
    const double ry = top + static_cast<double>(i) * kRowH, mid = ry + kRowH / 2;
    TextMid(cr, WindowName(w.window), sx - 6, mid, 9, Align::Right);
    double at = sx;
    for (const std::size_t f : kShownOrder) {
      const double width = kShareW * static_cast<double>(w.byFate[f]) / static_cast<double>(w.runs);
      if (width > 0) FillFate(cr, f, at, ry + 2, width, kRowH - 4);
      at += width;
    }
    Outline(cr, sx, ry + 2, kShareW, kRowH - 4);
    const std::string count = std::to_string(w.settled) + "/" + std::to_string(w.runs);
    if (w.settled == 0) {
      TextMid(cr, "none settled", tx + kTimeW / 2, mid, 8, Align::Centre);
      TextMid(cr, count, nx, mid, 8);
      continue;
    }
    Line(cr, LogX(w.lower, tx, kTimeW), mid, LogX(w.upper, tx, kTimeW), mid, 1.5);
    const double mx = LogX(w.median, tx, kTimeW);
    cairo_rectangle(cr, mx - 3.5, mid - 3.5, 7, 7);
    const Rgb c = ScaleColour(w.median);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);
    TextMid(cr, count + ": " + Decimal(w.median) + " (" + Decimal(w.lower) + "–" + Decimal(w.upper) + ")", nx, mid, 8);
  }
}

// Figure 2: a panel a board, windows down, clocks across.
void ClocksPanel(cairo_t* cr, const BoardSummary& b, const std::vector<StudyRow>& rows,
                 const std::vector<TimeOfDay>& clocks, double x, double y, double cellW, double& height) {
  Text(cr, BoardName(b), x, y, 12, Align::Left, true);
  const bool labels = cellW >= 8;
  const double gx = x + kLabelW, top = y + (labels ? 70 : 24);
  std::map<int, std::size_t> column;
  for (std::size_t i = 0; i < clocks.size(); ++i) column[ClockKey(clocks[i])] = i;
  std::map<std::pair<int, int>, std::size_t> line;
  for (std::size_t i = 0; i < b.windows.size(); ++i) line[{b.windows[i].window.low, b.windows[i].window.high}] = i;
  if (labels) {
    for (std::size_t i = 0; i < clocks.size(); ++i) {
      cairo_save(cr);
      cairo_translate(cr, gx + (static_cast<double>(i) + 0.5) * cellW - 4, top - 3);
      cairo_rotate(cr, -M_PI / 2);
      Text(cr, ClockText(clocks[i]), 0, 0, 7);
      cairo_restore(cr);
    }
  } else {
    Text(cr, std::to_string(clocks.size()) + " clocks, in order of the day", gx, top - 12, 8);
  }
  for (std::size_t i = 0; i < b.windows.size(); ++i)
    TextMid(cr, WindowName(b.windows[i].window), gx - 6, top + (static_cast<double>(i) + 0.5) * kRowH, 9, Align::Right);
  for (const StudyRow& r : rows) {
    if (r.run.radius != b.radius) continue;
    const double cx = gx + static_cast<double>(column[ClockKey(r.run.clock)]) * cellW;
    const double cy = top + static_cast<double>(line[{r.run.window.low, r.run.window.high}]) * kRowH;
    const std::size_t fate = static_cast<std::size_t>(FateOf(r));
    FillFate(cr, fate, cx, cy, cellW, kRowH,
             Look(fate).timed ? std::optional<Rgb>(ScaleColour(SettleSweeps(r))) : std::nullopt);
  }
  const double gw = cellW * static_cast<double>(clocks.size()), gh = kRowH * static_cast<double>(b.windows.size());
  // White rules between the cells, where the cells are wide enough.
  if (cellW >= 4)
    for (std::size_t i = 1; i < clocks.size(); ++i) {
      const double lx = gx + static_cast<double>(i) * cellW;
      Line(cr, lx, top, lx, top + gh, 0.5, 1);
    }
  for (std::size_t i = 1; i < b.windows.size(); ++i) {
    const double ly = top + static_cast<double>(i) * kRowH;
    Line(cr, gx, ly, gx + gw, ly, 0.5, 1);
  }
  Outline(cr, gx, top, gw, gh);
  height = top - y + gh;
}

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// A run's cell in the clocks' figure: narrower as the clocks are more, so
// that a panel stays within a page's half.
double CellWidth(const StudySummary& s) {
  return s.clocks.empty() ? 18 : std::clamp(400.0 / static_cast<double>(s.clocks.size()), 0.5, 18.0);
}

// A panel's width with the gap after it.
double PanelWidth(const StudySummary& s, FigureKind kind) {
  if (kind == FigureKind::Windows) return kPanelW + kPanelGap;
  // At least the board's name in its 12-point bold.
  return std::max(kLabelW + CellWidth(s) * static_cast<double>(s.clocks.size()), 190.0) + kPanelGap;
}

double FigureWidth(const StudySummary& s, FigureKind kind) {
  const double panels = PanelWidth(s, kind) * static_cast<double>(std::max<std::size_t>(s.boards.size(), 1));
  return std::max(2 * 20 + panels - kPanelGap, 760.0);
}

// The figure onto `cr`, whose size is `width` x `height` points.
void Draw(cairo_t* cr, const StudySummary& s, const std::vector<StudyRow>& rows, FigureKind kind) {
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
           : "Each cell is one run: coloured by its time to settle or die, hatched when it cycles or is still open.",
       margin, margin + 36, 9.5, Align::Left, false, 0.2);
  double y = margin + 62, tallest = 0;
  if (s.runs == 0) {
    Text(cr, "no runs", margin, y, 12);
    tallest = 20;
  }
  const double cellW = CellWidth(s);
  for (std::size_t i = 0; i < s.boards.size(); ++i) {
    const double px = margin + static_cast<double>(i) * PanelWidth(s, kind);
    double h = 0;
    if (kind == FigureKind::Windows) {
      WindowsPanel(cr, s.boards[i], px, y);
      h = 44 + kRowH * static_cast<double>(s.boards[i].windows.size()) + 26;
    } else {
      ClocksPanel(cr, s.boards[i], rows, s.clocks, px, y, cellW, h);
    }
    tallest = std::max(tallest, h);
  }
  Legend(cr, margin, y + tallest + 14, kind == FigureKind::Windows);
}

double FigureHeight(const StudySummary& s, FigureKind kind) {
  std::size_t most = 0;
  for (const BoardSummary& b : s.boards) most = std::max(most, b.windows.size());
  const double rows = kRowH * static_cast<double>(most);
  const bool labels = CellWidth(s) >= 8;
  const double panel = kind == FigureKind::Windows ? 44 + rows + 26 : (labels ? 70 : 24) + rows;
  return 82 + std::max(panel, 20.0) + 14 + 52 + 10;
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
#endif

Fate FateOf(const StudyRow& row) { return static_cast<Fate>(row.outcome.fate); }

double SettleSweeps(const StudyRow& row) {
  return static_cast<double>(row.outcome.settledAt) / static_cast<double>(BoardCells(row.run.radius));
}

StudySummary SummarizeStudy(const std::vector<StudyRow>& rows) {
  StudySummary s;
  std::map<int, std::map<std::pair<int, int>, std::vector<const StudyRow*>>> byBoard;
  std::set<std::pair<int, int>> windows;
  std::map<int, TimeOfDay> clocks;
  for (const StudyRow& r : rows) {
    byBoard[r.run.radius][{r.run.window.low, r.run.window.high}].push_back(&r);
    windows.insert({r.run.window.low, r.run.window.high});
    clocks[ClockKey(r.run.clock)] = r.run.clock;
    s.pollsMaxLow = s.runs == 0 ? r.pollsMax : std::min(s.pollsMaxLow, r.pollsMax);
    s.pollsMaxHigh = std::max(s.pollsMaxHigh, r.pollsMax);
    ++s.runs;
  }
  s.windows = windows.size();
  for (const auto& [key, clock] : clocks) s.clocks.push_back(clock);
  for (const auto& [radius, byWindow] : byBoard) {
    BoardSummary b;
    b.radius = radius;
    b.cells = BoardCells(radius);
    for (const auto& [window, runs] : byWindow) {
      WindowSummary w;
      w.window = {window.first, window.second};
      w.runs = runs.size();
      std::vector<double> times;
      for (const StudyRow* r : runs) {
        const Fate fate = FateOf(*r);
        ++w.byFate[static_cast<std::size_t>(fate)];
        if (kFates[static_cast<std::size_t>(fate)].timed) times.push_back(SettleSweeps(*r));
      }
      std::sort(times.begin(), times.end());
      w.settled = times.size();
      if (!times.empty()) {
        w.lower = Quantile(times, 0.25);
        w.median = Quantile(times, 0.5);
        w.upper = Quantile(times, 0.75);
      }
      b.windows.push_back(w);
    }
    std::sort(b.windows.begin(), b.windows.end(),
              [](const WindowSummary& a, const WindowSummary& c) { return WindowBefore(a.window, c.window); });
    s.boards.push_back(std::move(b));
  }
  return s;
}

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

Rgb ScaleColour(double sweeps) {
  // Viridis at nine even steps: its lightness rises throughout, so the
  // scale reads in greyscale too.
  static constexpr Rgb kStops[] = {{0.267, 0.005, 0.329}, {0.283, 0.141, 0.458}, {0.254, 0.265, 0.530},
                                   {0.207, 0.372, 0.553}, {0.164, 0.471, 0.558}, {0.128, 0.567, 0.551},
                                   {0.135, 0.659, 0.518}, {0.478, 0.821, 0.318}, {0.993, 0.906, 0.144}};
  const double lo = std::log10(kScaleLowest), hi = std::log10(kScaleHighest);
  const double v = std::isfinite(sweeps) && sweeps > 0 ? std::log10(sweeps) : lo;
  const double t = std::clamp((v - lo) / (hi - lo), 0.0, 1.0) * 8.0;
  const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(t), 7);
  const double f = t - static_cast<double>(i);
  return {kStops[i].r + f * (kStops[i + 1].r - kStops[i].r), kStops[i].g + f * (kStops[i + 1].g - kStops[i].g),
          kStops[i].b + f * (kStops[i + 1].b - kStops[i].b)};
}

bool DrawStudyFigure(const std::vector<StudyRow>& rows, FigureKind kind, FigureFormat format, std::string& bytes,
                     std::string& error) {
  const StudySummary s = SummarizeStudy(rows);
  const double width = FigureWidth(s, kind);
  const double height = FigureHeight(s, kind);
  bytes.clear();
  cairo_surface_t* surface = nullptr;
  if (format == FigureFormat::Png) {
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
  cairo_t* cr = cairo_create(surface);
  if (format == FigureFormat::Png) cairo_scale(cr, kPngScale, kPngScale);
  // The same layout on every surface: metrics unhinted.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  Draw(cr, s, rows, kind);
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
  return true;
}
