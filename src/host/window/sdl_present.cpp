#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "host/window/sdl_clock.h"
#include "host/window/sdl_machine.h"
#include "host/window/window_view.h"
#include "screen/compose.h"

namespace {

// The rectangle `area` of the frame, each pixel `scale` x `scale`, into
// 32-bit pixels at (x, y), which the caller keeps inside them.
void ScaleInto(const std::uint32_t* frame, const ScreenRect& area, int scale, std::uint8_t* pixels, int pitch, int x,
               int y) {
  const int width = area.right - area.left + 1;
  const auto rowBytes = static_cast<std::size_t>(width * scale) * 4;
  for (int sy = area.top; sy <= area.bottom; ++sy, y += scale) {
    const std::uint32_t* from = frame + sy * kScreenWidth + area.left;
    auto* to = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * pitch) + x;
    if (scale == 1) {
      std::memcpy(to, from, rowBytes);
    } else if (scale == 2) {
      for (int i = 0; i < width; ++i) to[2 * i] = to[2 * i + 1] = from[i];
    } else {
      for (int i = 0; i < width; ++i)
        for (int k = 0; k < scale; ++k) to[i * scale + k] = from[i];
    }
    for (int k = 1; k < scale; ++k)
      std::memcpy(pixels + static_cast<std::ptrdiff_t>(y + k) * pitch + x * 4, to, rowBytes);
  }
}

}  // namespace

bool SdlMachine::framePending(std::int64_t now) {
  if (state.display.changes != shownChanges_ || exposed_) return true;
  const BlinkPhase blink = BlinkPhaseAt(BlinkMilliseconds(now));
  if (blink == shownBlink_) return false;
  if (TextBlinks(state)) return true;
  shownBlink_ = blink;  // nothing blinks: the turn shows nothing new
  return false;
}

void SdlMachine::takeChanges() { damage_.add(TakeChangedArea(state)); }

// Composes only what changed since the last frame (what the services
// changed, and the blinking cells when the blink has turned) and hands on
// only what of it looks different.
void SdlMachine::present(std::int64_t now) {
  const BlinkPhase blink = BlinkPhaseAt(BlinkMilliseconds(now));
  takeChanges();
  if (blink != shownBlink_) damage_.add(CellPixels(BlinkingCells(state)));
  for (const ScreenRect& area : damage_.take()) {
    ComposeArea(state, next_.data(), blink, area);
    shownDamage_.addDiffering(next_.data(), frame_.data(), area);
  }
  const std::span<const ScreenRect> changed = shownDamage_.take();
  const bool drawn = renderer_ ? presentRendered(changed) : presentSurface(changed);
  if (recording_) recordFrame(blink, now);
  if (drawn) ++frames_;
  shownChanges_ = state.display.changes;
  shownBlink_ = blink;
  exposed_ = false;
  // A steady cadence while the visits come often; after a quiet spell the
  // next frame may follow soon.
  nextFrame_ = std::max(nextFrame_ + frameInterval_, now + frameInterval_ / 2);
}

void SdlMachine::redraw() { present(Now()); }

// The texture keeps the frame; only the changed rectangles go into it.
bool SdlMachine::presentRendered(std::span<const ScreenRect> changed) {
  if (changed.empty() && !exposed_) return false;
  for (const ScreenRect& c : changed) {
    const SDL_Rect rect{c.left, c.top, c.right - c.left + 1, c.bottom - c.top + 1};
    SDL_UpdateTexture(texture_, &rect, frame_.data() + c.top * kScreenWidth + c.left, kScreenWidth * 4);
  }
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

// Draws the changed rectangles and hands only those to the window system.
// The whole window after it was uncovered or resized, and whenever the
// scale is not whole.
bool SdlMachine::presentSurface(std::span<const ScreenRect> changed) {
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
    drawnSurface_ = surface;
    drawnWidth_ = surface->w;
    drawnHeight_ = surface->h;
    return true;
  }
  if (changed.empty()) return false;
  // In the frame's own format the pixels are copied here, several times
  // faster than SDL's general stretch.
  const bool copied = surface->format->format == SDL_PIXELFORMAT_RGB888 && !SDL_MUSTLOCK(surface);
  SDL_Rect drawn[ScreenDamage::kRows * ScreenDamage::kColumns];
  int count = 0;
  for (const ScreenRect& c : changed) {
    SDL_Rect from{c.left, c.top, c.right - c.left + 1, c.bottom - c.top + 1};
    SDL_Rect to{r.x + from.x * scale, r.y + from.y * scale, from.w * scale, from.h * scale};
    if (copied) {
      ScaleInto(frame_.data(), c, scale, static_cast<std::uint8_t*>(surface->pixels), surface->pitch, to.x, to.y);
    } else {
      SDL_BlitScaled(source_, &from, surface, &to);
    }
    drawn[count++] = to;
  }
  SDL_UpdateWindowSurfaceRects(window_, drawn, count);
  return true;
}
