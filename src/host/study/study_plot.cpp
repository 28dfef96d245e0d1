#include "host/study/study_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "screen/font.h"

namespace {

constexpr int kCellWidth = 72, kCellHeight = 48;
constexpr int kPanelLeft = 72, kPanelTop = 64;  // the triangle's corner within a panel
constexpr int kPanelWidth = kPanelLeft + 6 * kCellWidth + 24;
constexpr int kPanelHeight = kPanelTop + 6 * kCellHeight + 16;
constexpr int kLegendHeight = 132, kLegendWidth = 760;
constexpr std::uint32_t kBackground = 0xFFFFFF, kInk = 0x000000, kEmpty = 0xEEEEEE, kNever = 0xB0B0B0;
constexpr double kNeverSettled = std::numeric_limits<double>::infinity();

// A filled box, clipped to the picture.
void Fill(Picture& p, int x, int y, int w, int h, std::uint32_t colour) {
  for (int j = std::max(0, y); j < std::min(p.height, y + h); ++j)
    for (int i = std::max(0, x); i < std::min(p.width, x + w); ++i)
      p.rgb[static_cast<std::size_t>(j) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(i)] = colour;
}

// A box's one-pixel outline.
void Frame(Picture& p, int x, int y, int w, int h, std::uint32_t colour) {
  Fill(p, x, y, w, 1, colour);
  Fill(p, x, y + h - 1, w, 1, colour);
  Fill(p, x, y, 1, h, colour);
  Fill(p, x + w - 1, y, 1, h, colour);
}

// Text in the text screen's 8 x 16 half-width glyphs, top left at (x, y).
void Write(Picture& p, int x, int y, const std::string& text, std::uint32_t colour) {
  for (std::size_t k = 0; k < text.size(); ++k) {
    const std::uint8_t* glyph = CellGlyph(static_cast<unsigned char>(text[k]), 0);
    for (int row = 0; row < 16; ++row)
      for (int bit = 0; bit < 8; ++bit)
        if (glyph[row] & (0x80 >> bit)) Fill(p, x + static_cast<int>(k) * 8 + bit, y + row, 1, 1, colour);
  }
}

// Text centred on column cx.
void WriteCentred(Picture& p, int cx, int y, const std::string& text, std::uint32_t colour) {
  Write(p, cx - static_cast<int>(text.size()) * 4, y, text, colour);
}

// Diagonal stripes over a box, for "never settled".
void Hatch(Picture& p, int x, int y, int w, int h) {
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      if ((i + j) % 8 < 2) Fill(p, x + i, y + j, 1, 1, 0x707070);
}

// A cross over a box, for "died out".
void Cross(Picture& p, int x, int y, int w, int h) {
  for (int i = 0; i < w; ++i) {
    const int j = i * (h - 1) / (w - 1);
    Fill(p, x + i, y + j, 2, 2, kInk);
    Fill(p, x + i, y + h - 2 - j, 2, 2, kInk);
  }
}

// A perceptually even ramp from dark violet (0) to yellow (1).
std::uint32_t Ramp(double t) {
  static constexpr int kStops[5][3] = {{68, 1, 84}, {59, 82, 139}, {33, 145, 140}, {94, 201, 98}, {253, 231, 37}};
  t = std::clamp(t, 0.0, 1.0) * 4.0;
  const int i = std::min(3, static_cast<int>(t));
  const double f = t - i;
  std::uint32_t rgb = 0;
  for (int c = 0; c < 3; ++c) {
    const double v = kStops[i][c] + (kStops[i + 1][c] - kStops[i][c]) * f;
    rgb = (rgb << 8) | static_cast<std::uint32_t>(std::lround(v));
  }
  return rgb;
}

// Black or white, whichever reads better on `background`.
std::uint32_t InkOn(std::uint32_t background) {
  const double luma = 0.299 * (background >> 16) + 0.587 * ((background >> 8) & 0xFF) + 0.114 * (background & 0xFF);
  return luma > 128 ? kInk : 0xFFFFFF;
}

// The middle value, the lower of the two middle ones for an even count.
template <typename T>
T LowerMedian(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[(values.size() - 1) / 2];
}

struct WindowSummary {
  bool present = false;
  double settle = 0;  // the median settle time in polls, kNeverSettled
  double density = 0;
  bool diedOut = false;
};

// The summaries of one board, [low - 1][high - 1].
void Summarise(const std::vector<StudyRow>& rows, int radius, WindowSummary (&out)[6][6]) {
  for (int l = 1; l <= 6; ++l)
    for (int h = l; h <= 6; ++h) {
      std::vector<double> settle, density;
      std::vector<std::int32_t> live;
      for (const StudyRow& r : rows) {
        if (r.run.radius != radius || r.run.window.low != l || r.run.window.high != h) continue;
        settle.push_back(r.outcome.settled ? static_cast<double>(r.outcome.settledAt) : kNeverSettled);
        density.push_back(static_cast<double>(r.outcome.live) / BoardCells(radius));
        live.push_back(r.outcome.live);
      }
      WindowSummary& s = out[l - 1][h - 1];
      if (settle.empty()) continue;
      s.present = true;
      s.settle = LowerMedian(settle);
      s.density = LowerMedian(density);
      s.diedOut = LowerMedian(live) == 0;
    }
}

// The scale's label for 10^exponent.
std::string Decade(int exponent) { return "1e" + std::to_string(exponent); }

}  // namespace

Picture DrawStudyPlot(const std::vector<StudyRow>& rows) {
  std::vector<int> radii;
  for (const int radius : {18, 30})
    if (std::any_of(rows.begin(), rows.end(), [&](const StudyRow& r) { return r.run.radius == radius; }))
      radii.push_back(radius);
  WindowSummary summaries[2][6][6];
  for (std::size_t b = 0; b < radii.size(); ++b) Summarise(rows, radii[b], summaries[b]);

  // The scale: whole decades around every median that settled.
  double least = kNeverSettled, most = 0;
  for (std::size_t b = 0; b < radii.size(); ++b)
    for (const auto& column : summaries[b])
      for (const WindowSummary& s : column)
        if (s.present && s.settle != kNeverSettled) {
          least = std::min(least, s.settle);
          most = std::max(most, s.settle);
        }
  int from = 3, to = 7;
  if (most > 0) {
    // No check comes before the first poll; a scale from 10^0 at least
    // keeps the decades finite whatever the rows say.
    from = static_cast<int>(std::floor(std::log10(std::max(least, 1.0))));
    to = std::max(from + 1, static_cast<int>(std::ceil(std::log10(most))));
  }
  auto scaled = [&](double polls) { return (std::log10(polls) - from) / (to - from); };

  Picture p;
  p.width = std::max(static_cast<int>(radii.size()) * kPanelWidth, kLegendWidth);
  p.height = kPanelHeight + kLegendHeight;
  p.rgb.assign(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height), kBackground);

  for (std::size_t b = 0; b < radii.size(); ++b) {
    const int ox = static_cast<int>(b) * kPanelWidth, gx = ox + kPanelLeft, gy = kPanelTop;
    Write(p, ox + 16, 8, "radius " + std::to_string(radii[b]) + (radii[b] == 30 ? " (key 0)" : " (other keys)"), kInk);
    WriteCentred(p, gx + 3 * kCellWidth, 26, "low", kInk);
    Write(p, ox + 8, gy + 2 * kCellHeight + 16, "high", kInk);
    for (int k = 1; k <= 6; ++k) {
      WriteCentred(p, gx + (k - 1) * kCellWidth + kCellWidth / 2, gy - 16, std::to_string(k), kInk);
      Write(p, gx - 16, gy + (k - 1) * kCellHeight + kCellHeight / 2 - 8, std::to_string(k), kInk);
    }
    for (int l = 1; l <= 6; ++l)
      for (int h = l; h <= 6; ++h) {
        const WindowSummary& s = summaries[b][l - 1][h - 1];
        const int x = gx + (l - 1) * kCellWidth, y = gy + (h - 1) * kCellHeight;
        std::uint32_t colour = kEmpty;
        if (s.present) colour = s.settle == kNeverSettled ? kNever : Ramp(scaled(s.settle));
        Fill(p, x, y, kCellWidth, kCellHeight, colour);
        if (s.present && s.settle == kNeverSettled) Hatch(p, x, y, kCellWidth, kCellHeight);
        if (s.present && s.diedOut) Cross(p, x + 4, y + 4, kCellWidth - 8, kCellHeight - 8);
        Frame(p, x, y, kCellWidth, kCellHeight, kBackground);
        if (!s.present) continue;
        char density[16];
        std::snprintf(density, sizeof density, "%.2f", s.density);
        const std::uint32_t ink = s.diedOut ? kInk : InkOn(colour);
        if (s.diedOut || s.settle == kNeverSettled) Fill(p, x + kCellWidth / 2 - 18, y + 15, 36, 18, kBackground);
        WriteCentred(p, x + kCellWidth / 2, y + 16, density, s.diedOut || s.settle == kNeverSettled ? kInk : ink);
      }
  }

  // The legend: the colour bar with its decades, then the marks.
  const int ly = kPanelHeight, lx = 24, barWidth = 400;
  Write(p, lx, ly, "median polls until settled (log scale):", kInk);
  for (int i = 0; i < barWidth; ++i) Fill(p, lx + i, ly + 20, 1, 20, Ramp(static_cast<double>(i) / (barWidth - 1)));
  for (int e = from; e <= to; ++e) {
    const int tx = lx + (e - from) * (barWidth - 1) / (to - from);
    Fill(p, tx, ly + 40, 1, 4, kInk);
    WriteCentred(p, tx, ly + 44, Decade(e), kInk);
  }
  const int mx = lx + barWidth + 56;
  Fill(p, mx, ly + 4, 36, 24, kNever);
  Hatch(p, mx, ly + 4, 36, 24);
  Write(p, mx + 44, ly + 8, "median run never settled", kInk);
  Fill(p, mx, ly + 36, 36, 24, Ramp(0.5));
  Cross(p, mx + 2, ly + 38, 32, 20);
  Write(p, mx + 44, ly + 40, "median run died out", kInk);
  Fill(p, mx, ly + 68, 36, 24, kEmpty);
  Frame(p, mx, ly + 68, 36, 24, kNever);
  Write(p, mx + 44, ly + 72, "not in the study", kInk);
  Write(p, lx, ly + 72, "0.42: median live cells / board cells", kInk);
  Write(p, lx, ly + 96, "at the end of the run", kInk);
  return p;
}
