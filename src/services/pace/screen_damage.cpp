/*
 * Keeps a grid of tiles marked as changed and turns it back into rectangles. The add overloads and
 * addDiffering mark tiles, differs and copyTiles visit the marked ones, and take empties the grid
 * into rects_. any_ must be set whenever a tile is, since the other methods return early without
 * it.
 */
#include "services/pace/screen_damage.h"

#include <algorithm>
#include <cstring>

#include "screen/compose.h"

void ScreenDamage::add(const ScreenRect& area) {
  const int left = std::max(area.left, 0), top = std::max(area.top, 0);
  const int right = std::min(area.right, kScreenWidth - 1), bottom = std::min(area.bottom, kScreenHeight - 1);
  // An area that is empty or off the screen leaves any_ alone, so empty() stays true.
  if (right < left || bottom < top) return;
  // Pixels 10 to 20 touch columns 10 / 16 = 0 and 20 / 16 = 1.
  for (int row = top / kTile; row <= bottom / kTile; ++row)
    for (int column = left / kTile; column <= right / kTile; ++column) tiles_[row][column] = true;
  any_ = true;
}

void ScreenDamage::add(const ChangedArea& area) {
  add(area.pixels);
  add(CellPixels(area.cells));
}

void ScreenDamage::add(const ScreenDamage& other) {
  if (!other.any_) return;
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column)
      tiles_[row][column] = tiles_[row][column] || other.tiles_[row][column];
  any_ = true;
}

void ScreenDamage::clear() {
  if (!any_) return;
  std::memset(tiles_, 0, sizeof tiles_);
  any_ = false;
}

bool ScreenDamage::differs(const std::uint8_t* a, const std::uint8_t* b) const {
  // A colour number is one byte, so kTile bytes are one pixel row of a tile.
  return anyTileRow([&](int at) { return std::memcmp(a + at, b + at, kTile) != 0; });
}

void ScreenDamage::copyTiles(std::uint8_t* to, const std::uint8_t* from) const {
  anyTileRow([&](int at) {
    std::memcpy(to + at, from + at, kTile);
    // Returning true would end the walk after the first row copied.
    return false;
  });
}

// Unlike add, this does not clip: `area` must lie on the screen.
void ScreenDamage::addDiffering(const std::uint32_t* next, std::uint32_t* shown, const ScreenRect& area) {
  constexpr std::size_t kTileBytes = kTile * sizeof(std::uint32_t);
  for (int row = area.top / kTile; row <= area.bottom / kTile; ++row)
    for (int column = area.left / kTile; column <= area.right / kTile; ++column) {
      const int first = row * kTile * kScreenWidth + column * kTile;
      int y = 0;
      while (y < kTile &&
             std::memcmp(next + first + y * kScreenWidth, shown + first + y * kScreenWidth, kTileBytes) == 0)
        ++y;
      if (y == kTile) continue;
      // The rows above y compared equal, so copying starts at the first that differs.
      for (; y < kTile; ++y) std::memcpy(shown + first + y * kScreenWidth, next + first + y * kScreenWidth, kTileBytes);
      tiles_[row][column] = true;
      any_ = true;
    }
}

// Greedily: a run of tiles along a row, taken as far down as the rows below
// have the same run whole.
std::span<const ScreenRect> ScreenDamage::take() {
  std::size_t count = 0;
  if (!any_) return {};
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      if (!tiles_[row][column]) continue;
      int end = column;
      while (end + 1 < kColumns && tiles_[row][end + 1]) ++end;
      int last = row;
      while (last + 1 < kRows &&
             std::all_of(&tiles_[last + 1][column], &tiles_[last + 1][end] + 1, [](bool t) { return t; }))
        ++last;
      // Cleared at once, so that the scan does not give these tiles out again further down. Each
      // rectangle clears at least one tile, so rects_ cannot overflow.
      for (int r = row; r <= last; ++r) std::fill(&tiles_[r][column], &tiles_[r][end] + 1, false);
      // Columns 2 to 4 of row 1 become left 32, top 16, right 79, bottom 31, edges inclusive.
      rects_[count++] = ScreenRect{column * kTile, row * kTile, end * kTile + kTile - 1, last * kTile + kTile - 1};
      column = end;
    }
  any_ = false;
  return {rects_, count};
}
