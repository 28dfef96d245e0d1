#include "screen/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "screen/failure.h"
#include "screen/keyboard.h"
#include "screen/palette.h"

namespace {

[[noreturn]] void Reject() { throw Failure{kIllegalFunctionCall}; }

int EntryCount(const MachineState& s) { return s.display.colourMode == 0 ? 8 : 16; }

std::uint8_t DrawingColour(const MachineState& s, std::int16_t colour) {
  if (colour == -1) colour = s.display.foregroundColour;
  if (colour < 0 || colour >= EntryCount(s)) Reject();
  return static_cast<std::uint8_t>(colour);
}

bool OnScreen(std::int32_t x, std::int32_t y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }

void Plot(std::uint8_t* plane, std::int32_t x, std::int32_t y, std::uint8_t colour) {
  if (OnScreen(x, y)) plane[y * kScreenWidth + x] = colour;
}

void Circle(std::int32_t cx, std::int32_t cy, float radius, std::int16_t colour) {
  CheckBreakKeys();
  MachineState& s = machine->state;
  const std::uint8_t c = DrawingColour(s, colour);
  if (!(radius >= 0.0f)) Reject();
  const std::int32_t r = RoundToPixel(radius);
  std::uint8_t* plane = s.plane();
  // The midpoint circle: one octant computed, eight mirrored.
  const bool inside = cx - r >= 0 && cx + r < kScreenWidth && cy - r >= 0 && cy + r < kScreenHeight;
  std::int32_t x = 0, y = r, d = 1 - r;
  while (x <= y) {
    if (inside) {
      std::uint8_t* up = plane + (cy - y) * kScreenWidth + cx;
      std::uint8_t* down = plane + (cy + y) * kScreenWidth + cx;
      std::uint8_t* upNear = plane + (cy - x) * kScreenWidth + cx;
      std::uint8_t* downNear = plane + (cy + x) * kScreenWidth + cx;
      up[x] = up[-x] = down[x] = down[-x] = c;
      upNear[y] = upNear[-y] = downNear[y] = downNear[-y] = c;
    } else {
      Plot(plane, cx + x, cy + y, c), Plot(plane, cx - x, cy + y, c);
      Plot(plane, cx + x, cy - y, c), Plot(plane, cx - x, cy - y, c);
      Plot(plane, cx + y, cy + x, c), Plot(plane, cx - y, cy + x, c);
      Plot(plane, cx + y, cy - x, c), Plot(plane, cx - y, cy - x, c);
    }
    if (d < 0) {
      d += 2 * x + 3;
    } else {
      d += 2 * (x - y) + 5;
      --y;
    }
    ++x;
  }
  ++s.display.changes;
}

void Fill(std::int32_t sx, std::int32_t sy, std::int16_t fill, std::int16_t border) {
  CheckBreakKeys();
  MachineState& s = machine->state;
  const std::uint8_t f = DrawingColour(s, fill);
  const std::uint8_t b = border == -1 ? f : DrawingColour(s, border);
  std::uint8_t* plane = s.plane();
  if (!OnScreen(sx, sy) || plane[sy * kScreenWidth + sx] == b) return;
  // Painted pixels must stop the fill. When the fill colour is the border
  // they do by themselves; otherwise they carry a mark until the end.
  const std::uint8_t mark = f == b ? 0 : 0x80;
  const std::uint8_t paint = f | mark;
  auto fillable = [&](std::uint8_t p) { return p != b && p != paint; };
  std::int32_t top = sy, bottom = sy;
  std::vector<std::uint32_t>& seeds = s.fillSeeds;
  seeds.clear();
  seeds.push_back(static_cast<std::uint32_t>(sy * kScreenWidth + sx));
  while (!seeds.empty()) {
    const std::uint32_t at = seeds.back();
    seeds.pop_back();
    const auto y = static_cast<std::int32_t>(at / kScreenWidth);
    std::uint8_t* row = plane + y * kScreenWidth;
    std::int32_t left = static_cast<std::int32_t>(at % kScreenWidth), right = left;
    if (!fillable(row[left])) continue;
    while (left > 0 && fillable(row[left - 1])) --left;
    while (right < kScreenWidth - 1 && fillable(row[right + 1])) ++right;
    std::memset(row + left, paint, static_cast<std::size_t>(right - left + 1));
    top = std::min(top, y);
    bottom = std::max(bottom, y);
    for (std::int32_t ny = y - 1; ny <= y + 1; ny += 2) {
      if (ny < 0 || ny >= kScreenHeight) continue;
      const std::uint8_t* next = plane + ny * kScreenWidth;
      bool inRun = false;
      for (std::int32_t x = left; x <= right; ++x) {
        const bool open = fillable(next[x]);
        if (open && !inRun) seeds.push_back(static_cast<std::uint32_t>(ny * kScreenWidth + x));
        inRun = open;
      }
    }
  }
  if (mark) {
    for (std::int32_t y = top; y <= bottom; ++y)
      for (std::int32_t x = 0; x < kScreenWidth; ++x) plane[y * kScreenWidth + x] &= 0x7F;
  }
  ++s.display.changes;
}

}  // namespace

std::int32_t RoundToPixel(float value) {
  if (!std::isfinite(value)) Reject();
  // Far off the screen a pixel is as good as any other there.
  constexpr float kLimit = 4194304.0f;  // 2^22: below it the trick below is exact
  value = std::clamp(value, -kLimit, kLimit);
  // Adding and removing 1.5 * 2^23 rounds to the nearest integer, ties to
  // even, in the default rounding mode, without a library call.
  constexpr float kMagic = 12582912.0f;
  return static_cast<std::int32_t>((value + kMagic) - kMagic);
}

void SetScreenMode(std::int16_t mode, std::int16_t colourMode, std::int16_t activePage, std::int16_t displayPage) {
  CheckBreakKeys();
  MachineState& s = machine->state;
  if (mode != 0 || colourMode < 0 || colourMode > 3 || activePage < 0 || activePage > 1 || displayPage < 0 ||
      displayPage > 1)
    Reject();
  if (colourMode != 0 && !s.sixteenColour) Reject();
  const bool modeChanges = mode != s.display.mode || colourMode != s.display.colourMode;
  s.display.mode = mode;
  s.display.colourMode = colourMode;
  s.display.activePage = activePage;
  s.display.displayPage = displayPage;
  if (modeChanges) {
    for (auto& page : s.display.pages) std::fill(page.begin(), page.end(), std::uint8_t{0});
    for (int row = 0; row < kTextRows - 1; ++row)
      std::fill(std::begin(s.display.text[row]), std::end(s.display.text[row]), TextCell{});
    s.display.cursorRow = 1;
    s.display.cursorColumn = 1;
    LoadDefaultPalette(s);
    s.display.foregroundColour = 7;
  }
  ++s.display.changes;
}

void SetPaletteEntry(std::int16_t entry, std::int32_t colour) {
  CheckBreakKeys();
  MachineState& s = machine->state;
  const std::int32_t colours = s.display.colourMode == 0 ? 8 : 4096;
  if (entry < 0 || entry >= EntryCount(s) || colour < -1 || colour >= colours) Reject();
  if (colour == -1) return;
  s.display.palette[entry] = static_cast<std::uint16_t>(colour);
  ++s.display.changes;
}

void LoadPalette(std::span<const std::int16_t> table, std::int16_t first) {
  CheckBreakKeys();
  MachineState& s = machine->state;
  const int entries = EntryCount(s);
  const std::int16_t colours = s.display.colourMode == 0 ? 8 : 4096;
  if (first < 0 || static_cast<std::size_t>(first) + static_cast<std::size_t>(entries) > table.size()) Reject();
  const auto values = table.subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(entries));
  for (const std::int16_t v : values)
    if (v < -1 || v >= colours) Reject();
  for (int i = 0; i < entries; ++i)
    if (values[static_cast<std::size_t>(i)] != -1)
      s.display.palette[i] = static_cast<std::uint16_t>(values[static_cast<std::size_t>(i)]);
  ++s.display.changes;
}

void DrawLine(float x1, float y1, float x2, float y2, std::int16_t colour) {
  CheckBreakKeys();
  MachineState& s = machine->state;
  const std::uint8_t c = DrawingColour(s, colour);
  std::int32_t x = RoundToPixel(x1), y = RoundToPixel(y1);
  const std::int32_t xEnd = RoundToPixel(x2), yEnd = RoundToPixel(y2);
  // Bresenham's line over all eight octants.
  const std::int32_t dx = std::abs(xEnd - x), dy = -std::abs(yEnd - y);
  const std::int32_t stepX = x < xEnd ? 1 : -1, stepY = y < yEnd ? 1 : -1;
  std::int32_t error = dx + dy;
  std::uint8_t* plane = s.plane();
  for (;;) {
    Plot(plane, x, y, c);
    if (x == xEnd && y == yEnd) break;
    const std::int32_t twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += stepX;
    }
    if (twice <= dx) {
      error += dx;
      y += stepY;
    }
  }
  ++s.display.changes;
}

void DrawCircle(float cx, float cy, float radius, std::int16_t colour) {
  Circle(RoundToPixel(cx), RoundToPixel(cy), radius, colour);
}
void DrawCircle(std::int16_t cx, std::int16_t cy, float radius, std::int16_t colour) { Circle(cx, cy, radius, colour); }
void FloodFill(float sx, float sy, std::int16_t fill, std::int16_t border) {
  Fill(RoundToPixel(sx), RoundToPixel(sy), fill, border);
}
void FloodFill(std::int16_t sx, std::int16_t sy, std::int16_t fill, std::int16_t border) { Fill(sx, sy, fill, border); }
