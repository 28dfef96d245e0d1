#pragma once
#include <cstdint>
#include <span>

#include "screen/machine.h"

// What a host has yet to show again, gathered from the changed areas that it
// takes at its visits, in tiles: a paced run touches a few cells all over the
// board between two frames, whose one bounding rectangle would be most of
// the screen. The tiles come out as a few rectangles of whole tiles.
class ScreenDamage {
 public:
  static constexpr int kTile = 16;
  static constexpr int kColumns = kScreenWidth / kTile, kRows = kScreenHeight / kTile;
  static_assert(kColumns * kTile == kScreenWidth && kRows * kTile == kScreenHeight);

  // Adds the pixels of `area`, clipped to the screen.
  void add(const ScreenRect& area);
  // Adds what the services changed: the pixels and the text cells.
  void add(const ChangedArea& area);
  void addAll() { add(kAllPixels); }
  // Adds every tile that `other` holds.
  void add(const ScreenDamage& other);
  // Nothing held, as after a take.
  void clear();
  // Whether two pages of colour numbers (kScreenWidth x kScreenHeight bytes)
  // differ in any tile held; and copies those tiles of `from` into `to`.
  bool differs(const std::uint8_t* a, const std::uint8_t* b) const;
  void copyTiles(std::uint8_t* to, const std::uint8_t* from) const;
  bool empty() const { return !any_; }

  // Copies into `shown` the tiles of `area` (whole tiles, as take gives
  // them) whose pixels in `next` differ from it, and adds those: a cell
  // drawn again as it was shows nothing new, and need not be handed on.
  // Both are kScreenWidth x kScreenHeight pixels.
  void addDiffering(const std::uint32_t* next, std::uint32_t* shown, const ScreenRect& area);

  // Rectangles of pixels that cover every tile added since the last take,
  // and nothing else; the tiles are clear again. The span lives until the
  // next take.
  std::span<const ScreenRect> take();

 private:
  // Calls `row(at)` with the offset, in a page of colour numbers, of each
  // pixel row of every tile held, until it returns true; whether it did.
  template <typename Row>
  bool anyTileRow(Row row) const {
    if (!any_) return false;
    for (int tileRow = 0; tileRow < kRows; ++tileRow)
      for (int column = 0; column < kColumns; ++column) {
        if (!tiles_[tileRow][column]) continue;
        const int first = tileRow * kTile * kScreenWidth + column * kTile;
        for (int y = 0; y < kTile; ++y)
          if (row(first + y * kScreenWidth)) return true;
      }
    return false;
  }

  bool tiles_[kRows][kColumns] = {};
  bool any_ = false;
  ScreenRect rects_[kRows * kColumns];
};
