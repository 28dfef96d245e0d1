/*
 * Draws lines, circles and bounded fills as colour numbers into the active page, and sets the mode
 * and palette through which pages are shown. A circle of limited radius that lies wholly on the
 * screen is stamped from a cached CircleShape, and a fill in its border's own colour first tries
 * that shape's inside; other circles go pixel by pixel and other fills by a stack of seeds.
 * Arguments are checked before the first write, so a Failure leaves the page and palette as they
 * were. Whatever is written widens the changed area and raises the change count. Circles and fills
 * visit the machine first when it is due, while the other drawing and setting calls check the
 * break keys.
 */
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

// Bounds both the drawing colours and the palette entries: 0-7 in colourMode 0, else 0-15.
int EntryCount(const MachineState& s) { return s.display.colourMode == 0 ? 8 : 16; }

std::uint8_t DrawingColour(const MachineState& s, std::int16_t colour) {
  if (colour == -1) colour = s.display.foregroundColour;
  // The cast turns a negative colour into a large one, so one comparison checks both ends: -2
  // becomes 65534 and fails.
  if (static_cast<std::uint16_t>(colour) >= EntryCount(s)) Reject();  // negative colours too
  return static_cast<std::uint8_t>(colour);
}

bool OnScreen(std::int32_t x, std::int32_t y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }

// Sets the pixel if it is on the screen, and takes it into `drawn`.
void Plot(std::uint8_t* plane, std::int32_t x, std::int32_t y, std::uint8_t colour, ScreenRect& drawn) {
  if (!OnScreen(x, y)) return;
  plane[y * kScreenWidth + x] = colour;
  Widen(drawn, x, y, x, y);
}

// The midpoint circle: one octant computed, eight mirrored. Calls
// visit(x, y) for each computed point, 0 <= x <= y.
template <typename Visit>
void CircleOctant(std::int32_t r, Visit&& visit) {
  // The sign of d tells whether the next point stays on row y or moves one in. For r = 2, d starts
  // at -1: (0, 2) is visited and d becomes 2, then (1, 2) is visited and y drops to 1 while x
  // reaches 2, which ends the octant. Radius 0 visits (0, 0) once.
  std::int32_t x = 0, y = r, d = 1 - r;
  while (x <= y) {
    visit(x, y);
    if (d < 0) {
      d += 2 * x + 3;
    } else {
      d += 2 * (x - y) + 5;
      --y;
    }
    ++x;
  }
}

// Out of line, as are the other rare paths below, so that the common path
// keeps no frame.
[[gnu::noinline]] void MakeShape(CircleShape& shape, std::int32_t r) {
  shape.radius = r;
  std::int32_t n = 0;
  // For each row k from the centre, the outline's smallest distance from the vertical axis.
  // INT32_MAX marks a row not yet met. Each octant point serves two rows, since (x, y) mirrors to
  // (y, x).
  std::int32_t innerEdge[kShapeRadiusLimit + 1];
  std::fill(innerEdge, innerEdge + r + 1, INT32_MAX);
  CircleOctant(r, [&](std::int32_t x, std::int32_t y) {
    for (const auto& [dx, dy] : {std::pair{x, y}, {-x, y}, {x, -y}, {-x, -y}, {y, x}, {-y, x}, {y, -x}, {-y, -x}})
      shape.outline[n++] = dy * kScreenWidth + dx;
    innerEdge[y] = std::min(innerEdge[y], x);
    innerEdge[x] = std::min(innerEdge[x], y);
  });
  // Mirrored points coincide on the axes and diagonals, so duplicates are sorted together and
  // dropped. Radius 0 leaves one offset out of eight.
  std::sort(shape.outline, shape.outline + n);
  n = static_cast<std::int32_t>(std::unique(shape.outline, shape.outline + n) - shape.outline);
  // StampCircle writes four offsets at a time without checking for a remainder, so the last offset
  // is repeated until the count divides by four. Writing a pixel twice does no harm.
  while (n % 4 != 0) {
    shape.outline[n] = shape.outline[n - 1];
    ++n;
  }
  shape.outlineCount = n;
  // The inside: rows out from the centre while the outline leaves a gap.
  shape.inside = -1;
  while (shape.inside < r && innerEdge[shape.inside + 1] != INT32_MAX && innerEdge[shape.inside + 1] >= 1)
    ++shape.inside;
  // half[k] is how far the inside extends to each side of the axis on row k, -1 for a row without
  // inside. For r = 2 the inner edges are 2, 2, 0, so inside is 1 and half is 1, 1, -1, -1.
  for (std::int32_t k = 0; k <= r + 1; ++k) shape.half[k] = k <= shape.inside ? innerEdge[k] - 1 : -1;
  const auto half = [&](std::int32_t k) { return k <= shape.inside ? shape.half[k] : -1; };
  shape.widest = 0;
  for (std::int32_t k = 0; k <= r + 1; ++k) {
    // Row k must bound the inside both at the ends of its own run and where it lies above or below
    // a neighbouring row's run; reach is the farthest such column. Row 0 has row 1 on both sides.
    // For r = 2, reach is 2, 2, 1, -1 and widest is 2.
    const std::int32_t beside = std::max(k == 0 ? half(1) : half(k - 1), half(k + 1));
    shape.reach[k] = std::max(beside, half(k) >= 0 ? half(k) + 1 : -1);
    shape.widest = std::max(shape.widest, shape.reach[k]);
  }
}

// The board's cells and the legend's discs take turns.
const CircleShape& ShapeOf(Machine& m, std::int32_t r) {
  DrawingCaches& d = m.drawing;
  // On a miss the other slot becomes the newest and is rebuilt only if it holds a third radius, so
  // two alternating radii never rebuild. The returned reference points into a slot that later
  // calls may overwrite.
  if (d.newestShape->radius != r) {
    d.newestShape = d.newestShape == &d.circleShapes[0] ? &d.circleShapes[1] : &d.circleShapes[0];
    if (d.newestShape->radius != r) MakeShape(*d.newestShape, r);
  }
  return *d.newestShape;
}

// Any circle, pixel by pixel, each checked against the edges of the screen.
[[gnu::noinline]] void PlainCircle(MachineState& s, std::int32_t cx, std::int32_t cy, float radius, std::uint8_t c) {
  // An infinite radius passes the caller's sign test and is refused here by the rounding, before
  // any pixel is plotted.
  const std::int32_t r = RoundToPixel(radius);
  std::uint8_t* plane = s.plane();
  ScreenRect& d = s.display.changed.pixels;
  CircleOctant(r, [&](std::int32_t x, std::int32_t y) {
    Plot(plane, cx + x, cy + y, c, d), Plot(plane, cx - x, cy + y, c, d);
    Plot(plane, cx + x, cy - y, c, d), Plot(plane, cx - x, cy - y, c, d);
    Plot(plane, cx + y, cy + x, c, d), Plot(plane, cx - y, cy + x, c, d);
    Plot(plane, cx + y, cy - x, c, d), Plot(plane, cx - y, cy - x, c, d);
  });
  ++s.display.changes;
}

// The outline of the shape's circle, wholly on the screen, at once.
[[gnu::always_inline]] inline void StampCircle(MachineState& s, const CircleShape& shape, std::int32_t cx,
                                               std::int32_t cy, std::uint8_t c) {
  std::uint8_t* centre = s.plane() + cy * kScreenWidth + cx;
  const std::int32_t* at = shape.outline;
  // No write is checked against the screen's edges: the caller must have made sure that the centre
  // plus and minus the radius lies on the screen.
  for (const std::int32_t* end = at + shape.outlineCount; at != end; at += 4)
    centre[at[0]] = centre[at[1]] = centre[at[2]] = centre[at[3]] = c;
  const std::int32_t r = shape.radius;
  Widen(s.display.changed.pixels, cx - r, cy - r, cx + r, cy + r);
  ++s.display.changes;
}

[[gnu::noinline]] void StampNewShape(Machine& m, std::int32_t cx, std::int32_t cy, std::int32_t r, std::uint8_t c) {
  StampCircle(m.state, ShapeOf(m, r), cx, cy, c);
}

// Calls only in tail position, so that the common path needs no frame.
void Circle(Machine& m, std::int32_t cx, std::int32_t cy, float radius, std::int16_t colour) {
  MachineState& s = m.state;
  const std::uint8_t c = DrawingColour(s, colour);
  // Written as a negated comparison so that NaN, which compares false with everything, is refused
  // along with negative radii.
  if (!(radius >= 0.0f)) Reject();
  // The limit also keeps the radius within MakeShape's fixed arrays and within the range that
  // RoundNearToPixel needs.
  if (!(radius <= static_cast<float>(kShapeRadiusLimit))) return PlainCircle(s, cx, cy, radius, c);
  const std::int32_t r = RoundNearToPixel(radius);
  if (cx - r < 0 || cx + r >= kScreenWidth || cy - r < 0 || cy + r >= kScreenHeight)
    return PlainCircle(s, cx, cy, radius, c);
  if (m.drawing.newestShape->radius != r) return StampNewShape(m, cx, cy, r, c);
  StampCircle(s, *m.drawing.newestShape, cx, cy, c);
}

// The visit to the machine comes first, so a run that ends there draws nothing more.
[[gnu::noinline]] void ServicedCircle(Machine& m, std::int32_t cx, std::int32_t cy, float radius, std::int16_t colour) {
  ServiceMachine(m);
  Circle(m, cx, cy, radius, colour);
}

// A fill from the centre of the last circle drawn, the fill colour being
// the border (b): when that outline still stands around the seed and no
// pixel inside it has the border colour, the region is the shape's inside,
// painted here row by row. False when the pixels are not so; nothing is
// painted then.
bool FillInsideCircle(Machine& m, std::int32_t sx, std::int32_t sy, std::uint8_t b) {
  MachineState& s = m.state;
  // The newest shape is only a guess at what surrounds the seed. Nothing records where it was
  // drawn, so the pixels themselves must confirm it.
  const CircleShape& shape = *m.drawing.newestShape;
  const std::int32_t rows = shape.inside + 1;  // rows -rows..rows hold the inside and what bounds it
  // A shape without an inside, such as radius 0, goes to the general fill. The other tests keep
  // every pixel read below on the screen, including the bounding rows above and below the inside.
  if (shape.inside < 0 || sx - shape.widest < 0 || sx + shape.widest >= kScreenWidth || sy - rows < 0 ||
      sy + rows >= kScreenHeight)
    return false;
  std::uint8_t* centre = s.plane() + sy * kScreenWidth + sx;
  for (std::int32_t dy = -rows; dy <= rows; ++dy) {
    const std::uint8_t* row = centre + dy * kScreenWidth;
    const std::int32_t k = dy < 0 ? -dy : dy;
    const std::int32_t half = k <= shape.inside ? shape.half[k] : -1;
    // Every pixel touching the inside from a side, above or below must be border, and no inside
    // pixel may be, or the region would differ from the shape. For r = 2, rows -1 to 1 need border
    // at columns -2 and 2 and none between, and rows -2 and 2 need it at columns -1 to 1.
    for (std::int32_t dx = half + 1; dx <= shape.reach[k]; ++dx)
      if (row[dx] != b || row[-dx] != b) return false;
    for (std::int32_t dx = -half; dx <= half; ++dx)
      if (row[dx] == b) return false;
  }
  // Painting starts only once all rows have passed, which is what lets a false result leave the
  // page untouched for the general fill.
  for (std::int32_t dy = -shape.inside; dy <= shape.inside; ++dy) {
    const std::int32_t half = shape.half[dy < 0 ? -dy : dy];
    std::memset(centre + dy * kScreenWidth - half, b, static_cast<std::size_t>(2 * half + 1));
  }
  Widen(s.display.changed.pixels, sx - shape.half[0], sy - shape.inside, sx + shape.half[0], sy + shape.inside);
  return true;
}

// The fill once the seed is known to change: out of line, so that the fills
// that change nothing, most of the board's, return at once.
[[gnu::noinline]] void FillFrom(Machine& m, std::int32_t sx, std::int32_t sy, std::uint8_t f, std::uint8_t b) {
  MachineState& s = m.state;
  if (f == b && FillInsideCircle(m, sx, sy, b)) {
    ++s.display.changes;
    return;
  }
  std::uint8_t* plane = s.plane();
  // Painted pixels must stop the fill. When the fill colour is the border
  // they do by themselves; otherwise they carry a mark until the end.
  const std::uint8_t mark = f == b ? 0 : 0x80;
  const std::uint8_t paint = f | mark;
  auto fillable = [&](std::uint8_t pixel) { return pixel != b && pixel != paint; };
  std::int32_t top = sy, bottom = sy, leftmost = sx, rightmost = sx;
  std::vector<std::uint32_t>& seeds = m.drawing.fillSeeds;
  seeds.clear();
  seeds.push_back(static_cast<std::uint32_t>(sy * kScreenWidth + sx));
  while (!seeds.empty()) {
    const std::uint32_t at = seeds.back();
    seeds.pop_back();
    const auto y = static_cast<std::int32_t>(at / kScreenWidth);
    std::uint8_t* row = plane + y * kScreenWidth;
    std::int32_t left = static_cast<std::int32_t>(at % kScreenWidth), right = left;
    // An earlier span may have painted this pixel after its seed was pushed, so such a seed is
    // dropped. Every span painted leaves fewer fillable pixels, which is why the loop ends.
    if (!fillable(row[left])) continue;
    while (left > 0 && fillable(row[left - 1])) --left;
    while (right < kScreenWidth - 1 && fillable(row[right + 1])) ++right;
    std::memset(row + left, paint, static_cast<std::size_t>(right - left + 1));
    top = std::min(top, y);
    bottom = std::max(bottom, y);
    leftmost = std::min(leftmost, left);
    rightmost = std::max(rightmost, right);
    for (std::int32_t ny = y - 1; ny <= y + 1; ny += 2) {
      if (ny < 0 || ny >= kScreenHeight) continue;
      const std::uint8_t* next = plane + ny * kScreenWidth;
      // One seed is enough for each unbroken run in the neighbouring row, because a popped seed
      // spreads to the whole run, even past left and right. Under a span 10-20 with a border pixel
      // at 15, seeds go in at 10 and 16.
      bool inRun = false;
      for (std::int32_t x = left; x <= right; ++x) {
        const bool open = fillable(next[x]);
        if (open && !inRun) seeds.push_back(static_cast<std::uint32_t>(ny * kScreenWidth + x));
        inRun = open;
      }
    }
  }
  // Clearing bit 7 across the full width of the touched rows turns 0x84 back into 4 and leaves
  // unmarked pixels as they are.
  if (mark) {
    for (std::int32_t y = top; y <= bottom; ++y)
      for (std::int32_t x = 0; x < kScreenWidth; ++x) plane[y * kScreenWidth + x] &= 0x7F;
  }
  Widen(s.display.changed.pixels, leftmost, top, rightmost, bottom);
  ++s.display.changes;
}

// As Circle: calls only in tail position.
void Fill(Machine& m, std::int32_t sx, std::int32_t sy, std::int16_t fill, std::int16_t border) {
  MachineState& s = m.state;
  const std::uint8_t f = DrawingColour(s, fill);
  // Here -1 means the fill colour, not the foreground colour as in DrawingColour, so it must be
  // resolved before that call. Both colours are checked even when the seed turns out to be off the
  // screen.
  const std::uint8_t b = border == -1 ? f : DrawingColour(s, border);
  if (!OnScreen(sx, sy) || s.plane()[sy * kScreenWidth + sx] == b) return;
  FillFrom(m, sx, sy, f, b);
}

[[gnu::noinline]] void ServicedFill(Machine& m, std::int32_t sx, std::int32_t sy, std::int16_t fill,
                                    std::int16_t border) {
  ServiceMachine(m);
  Fill(m, sx, sy, fill, border);
}

}  // namespace

// The result is held to 2^22 either way so that the sums and doublings in the line and circle
// steps stay within 32 bits.
std::int32_t RoundFarToPixel(float value) {
  if (!std::isfinite(value)) Reject();
  // Far off the screen a pixel is as good as any other there.
  return value < 0.0f ? -4194304 : 4194304;
}

void SetScreenMode(Machine& m, std::int16_t mode, std::int16_t colourMode, std::int16_t activePage,
                   std::int16_t displayPage) {
  CheckBreakKeys(m);
  MachineState& s = m.state;
  if (mode != 0 || colourMode < 0 || colourMode > 3 || activePage < 0 || activePage > 1 || displayPage < 0 ||
      displayPage > 1)
    Reject();
  if (colourMode != 0 && !s.sixteenColour) Reject();
  // Both comparisons must be made before the assignments below overwrite the old settings.
  const bool modeChanges = mode != s.display.mode || colourMode != s.display.colourMode;
  const bool displayPageChanges = displayPage != s.display.displayPage;
  s.display.mode = mode;
  s.display.colourMode = colourMode;
  s.display.activePage = activePage;
  s.display.displayPage = displayPage;
  if (modeChanges) {
    for (auto& page : s.display.pages) std::fill(page.begin(), page.end(), std::uint8_t{0});
    // The bottom text row keeps its contents, and the changed cells below leave it out too.
    for (int row = 0; row < kTextRows - 1; ++row)
      std::fill(std::begin(s.display.text[row]), std::end(s.display.text[row]), TextCell{});
    s.display.cursorRow = 1;
    s.display.cursorColumn = 1;
    LoadDefaultPalette(s);
    s.display.foregroundColour = 7;
    Widen(s.display.changed.cells, 0, 0, kTextColumns - 1, kTextRows - 2);
  }
  // A new active page alone alters nothing visible, so it marks no pixels.
  if (modeChanges || displayPageChanges) Widen(s.display.changed.pixels, kAllPixels);
  ++s.display.changes;
}

void SetPaletteEntry(Machine& m, std::int16_t entry, std::int32_t colour) {
  CheckBreakKeys(m);
  MachineState& s = m.state;
  const std::int32_t colours = s.display.colourMode == 0 ? 8 : 4096;
  if (entry < 0 || entry >= EntryCount(s) || colour < -1 || colour >= colours) Reject();
  // Reached only after the entry number has been checked, so a bad entry fails even with colour
  // -1.
  if (colour == -1) return;
  s.display.palette[entry] = static_cast<std::uint16_t>(colour);
  // A palette change recolours pixels without writing them, so the whole screen counts as changed.
  Widen(s.display.changed.pixels, kAllPixels);
  ++s.display.changes;
}

void LoadPalette(Machine& m, std::span<const std::int16_t> table, std::int16_t first) {
  CheckBreakKeys(m);
  MachineState& s = m.state;
  const int entries = EntryCount(s);
  const std::int16_t colours = s.display.colourMode == 0 ? 8 : 4096;
  // A negative first is refused before the cast could make it huge. With 16 entries and first 5, a
  // table of 20 is too short, since 21 are needed.
  if (first < 0 || static_cast<std::size_t>(first) + static_cast<std::size_t>(entries) > table.size()) Reject();
  const auto values = table.subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(entries));
  for (const std::int16_t v : values)
    if (v < -1 || v >= colours) Reject();
  for (int i = 0; i < entries; ++i)
    if (values[static_cast<std::size_t>(i)] != -1)
      s.display.palette[i] = static_cast<std::uint16_t>(values[static_cast<std::size_t>(i)]);
  Widen(s.display.changed.pixels, kAllPixels);
  ++s.display.changes;
}

void DrawLine(Machine& m, float x1, float y1, float x2, float y2, std::int16_t colour) {
  CheckBreakKeys(m);
  MachineState& s = m.state;
  const std::uint8_t c = DrawingColour(s, colour);
  std::int32_t x = RoundToPixel(x1), y = RoundToPixel(y1);
  const std::int32_t xEnd = RoundToPixel(x2), yEnd = RoundToPixel(y2);
  // Bresenham's line over all eight octants.
  const std::int32_t dx = std::abs(xEnd - x), dy = -std::abs(yEnd - y);
  const std::int32_t stepX = x < xEnd ? 1 : -1, stepY = y < yEnd ? 1 : -1;
  // From (0, 0) to (3, 1), dx is 3, dy is -1 and error starts at 2, which plots (0, 0), (1, 0),
  // (2, 1) and (3, 1). Both tests below use the same doubled error, so one pass can step in x and
  // y together, as from (1, 0) to (2, 1).
  std::int32_t error = dx + dy;
  std::uint8_t* plane = s.plane();
  for (;;) {
    Plot(plane, x, y, c, s.display.changed.pixels);
    // Tested after plotting, so the end point is drawn and a line of zero length still sets one
    // pixel.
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

std::int16_t SteadyDiscColour(Machine& m, std::int32_t cx, std::int32_t cy, float radius) {
  if (!(radius >= 0.0f) || !(radius <= static_cast<float>(kShapeRadiusLimit))) return -1;
  const std::int32_t r = RoundNearToPixel(radius);
  if (cx - r < 0 || cx + r >= kScreenWidth || cy - r < 0 || cy + r >= kScreenHeight) return -1;
  // This may build the shape and make it the newest, which changes only the cache and no pixel.
  const CircleShape& shape = ShapeOf(m, r);
  const std::uint8_t* centre = m.state.plane() + cy * kScreenWidth + cx;
  // The pixels between centre and outline need no look: a centre that already has the border
  // colour makes Fill return at once. A blank page therefore gives 0, not -1.
  for (std::int32_t i = 0; i < shape.outlineCount; ++i)
    if (centre[shape.outline[i]] != *centre) return -1;
  return *centre;
}

void DrawCircleAt(Machine& m, std::int32_t cx, std::int32_t cy, float radius, std::int16_t colour) {
  if (MachineDue(m)) return ServicedCircle(m, cx, cy, radius, colour);
  Circle(m, cx, cy, radius, colour);
}
void FloodFillAt(Machine& m, std::int32_t sx, std::int32_t sy, std::int16_t fill, std::int16_t border) {
  if (MachineDue(m)) return ServicedFill(m, sx, sy, fill, border);
  Fill(m, sx, sy, fill, border);
}
