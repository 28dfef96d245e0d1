#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "host/sdl/sdl_clock.h"
#include "host/sdl/sdl_machine.h"
#include "host/sdl/window_view.h"
#include "screen/compose.h"

bool SdlMachine::framePending(std::int64_t now) {
  if (state.display.changes != shownChanges_ || exposed_) return true;
  const BlinkPhase blink = BlinkPhaseAt(BlinkMilliseconds(now));
  if (blink == shownBlink_) return false;
  if (TextBlinks(state)) return true;
  shownBlink_ = blink;  // nothing blinks: the turn shows nothing new
  return false;
}

void SdlMachine::present(std::int64_t now) {
  ComposeScreen(state, frame_.data(), BlinkPhaseAt(BlinkMilliseconds(now)));
  if (recording_) recordFrame(BlinkPhaseAt(BlinkMilliseconds(now)), now);
  const bool drawn = renderer_ ? presentRendered() : presentSurface();
  if (drawn) ++frames_;
  shownChanges_ = state.display.changes;
  shownBlink_ = BlinkPhaseAt(BlinkMilliseconds(now));
  exposed_ = false;
  // A steady cadence while the visits come often; after a quiet spell the
  // next frame may follow soon.
  nextFrame_ = std::max(nextFrame_ + frameInterval_, now + frameInterval_ / 2);
}

void SdlMachine::redraw() { present(Now()); }

bool SdlMachine::presentRendered() {
  SDL_UpdateTexture(texture_, nullptr, frame_.data(), kScreenWidth * 4);
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const PictureRect r = FitPicture(width, height, fourByThree_);
  const SDL_Rect target{r.x, r.y, r.width, r.height};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
  return true;
}

// Draws the rows that differ from the frame shown last, in bands of nearby
// rows, and hands only those to the window system. The whole window after
// it was uncovered or resized, and whenever the scale is not whole.
bool SdlMachine::presentSurface() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return false;
  const PictureRect r = FitPicture(surface->w, surface->h, fourByThree_);
  const int scale = r.width / kScreenWidth;
  const bool whole = exposed_ || surface != drawnSurface_ || surface->w != drawnWidth_ || surface->h != drawnHeight_ ||
                     fourByThree_ || scale * kScreenWidth != r.width;
  if (whole) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_Rect from{0, 0, kScreenWidth, kScreenHeight};
    SDL_Rect to{r.x, r.y, r.width, r.height};
    SDL_BlitScaled(source_, &from, surface, &to);
    SDL_UpdateWindowSurface(window_);
    shown_ = frame_;
    drawnSurface_ = surface;
    drawnWidth_ = surface->w;
    drawnHeight_ = surface->h;
    return true;
  }
  // Rows this close together go into one band: fewer, larger updates.
  constexpr int kBandGap = 8;
  constexpr int kMostBands = 64;
  SDL_Rect bands[kMostBands];
  int count = 0;
  auto row = [](std::vector<std::uint32_t>& frame, int y) { return frame.data() + y * kScreenWidth; };
  auto rowChanged = [&](int y) { return std::memcmp(row(frame_, y), row(shown_, y), kScreenWidth * 4) != 0; };
  for (int y = 0; y < kScreenHeight; ++y) {
    if (!rowChanged(y)) continue;
    int left = kScreenWidth, right = -1, last = y;
    for (int z = y; z < kScreenHeight && (z - last < kBandGap || count == kMostBands - 1); ++z) {
      if (z != y && !rowChanged(z)) continue;
      const std::uint32_t* a = row(frame_, z);
      const std::uint32_t* b = row(shown_, z);
      int x = 0;
      while (a[x] == b[x]) ++x;
      left = std::min(left, x);
      x = kScreenWidth - 1;
      while (a[x] == b[x]) --x;
      right = std::max(right, x);
      std::memcpy(row(shown_, z), a, kScreenWidth * 4);
      last = z;
    }
    SDL_Rect from{left, y, right - left + 1, last - y + 1};
    SDL_Rect to{r.x + left * scale, r.y + y * scale, from.w * scale, from.h * scale};
    SDL_BlitScaled(source_, &from, surface, &to);
    bands[count++] = to;
    y = last;
  }
  if (count == 0) return false;
  SDL_UpdateWindowSurfaceRects(window_, bands, count);
  return true;
}
