#include "host/window/sdl_picture.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "host/window/sdl_front.h"
#include "host/window/sdl_window.h"
#include "host/window/window_clock.h"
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

// The texture keeps the frame; only the changed rectangles go into it.
bool UploadRendered(const SdlWindow& w, const std::uint32_t* frame, const ComposedFrame& composed) {
  if (composed.changed.empty() && !composed.whole) return false;
  for (const ScreenRect& c : composed.changed) {
    const SDL_Rect rect{c.left, c.top, c.right - c.left + 1, c.bottom - c.top + 1};
    SDL_UpdateTexture(w.texture, &rect, frame + c.top * kScreenWidth + c.left, kScreenWidth * 4);
  }
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(w.renderer, &width, &height);
  const PictureRect r = FitPicture(width, height, w.fourByThree);
  const SDL_Rect target{r.x, r.y, r.width, r.height};
  SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
  SDL_RenderClear(w.renderer);
  SDL_RenderCopy(w.renderer, w.texture, nullptr, &target);
  SDL_RenderPresent(w.renderer);
  return true;
}

// Draws the changed rectangles and hands only those to the window system.
// The whole window after it was uncovered or resized, and whenever the
// scale is not whole.
bool UploadSurface(WindowPicture& picture, const SdlWindow& w, const ComposedFrame& composed) {
  SDL_Surface* surface = SDL_GetWindowSurface(w.window);
  if (!surface) return false;
  const PictureRect r = FitPicture(surface->w, surface->h, w.fourByThree);
  const int scale = r.width / kScreenWidth;
  const bool whole = composed.whole || surface != picture.drawnSurface || surface->w != picture.drawnWidth ||
                     surface->h != picture.drawnHeight || w.fourByThree || scale * kScreenWidth != r.width;
  if (whole) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_Rect from{0, 0, kScreenWidth, kScreenHeight};
    SDL_Rect to{r.x, r.y, r.width, r.height};
    SDL_BlitScaled(w.source, &from, surface, &to);
    SDL_UpdateWindowSurface(w.window);
    picture.drawnSurface = surface;
    picture.drawnWidth = surface->w;
    picture.drawnHeight = surface->h;
    return true;
  }
  if (composed.changed.empty()) return false;
  // In the frame's own format the pixels are copied here, several times
  // faster than SDL's general stretch.
  const bool copied = surface->format->format == SDL_PIXELFORMAT_RGB888 && !SDL_MUSTLOCK(surface);
  SDL_Rect drawn[ScreenDamage::kRows * ScreenDamage::kColumns];
  int count = 0;
  for (const ScreenRect& c : composed.changed) {
    SDL_Rect from{c.left, c.top, c.right - c.left + 1, c.bottom - c.top + 1};
    SDL_Rect to{r.x + from.x * scale, r.y + from.y * scale, from.w * scale, from.h * scale};
    if (copied) {
      ScaleInto(picture.presenter.frame.data(), c, scale, static_cast<std::uint8_t*>(surface->pixels), surface->pitch,
                to.x, to.y);
    } else {
      SDL_BlitScaled(w.source, &from, surface, &to);
    }
    drawn[count++] = to;
  }
  SDL_UpdateWindowSurfaceRects(w.window, drawn, count);
  return true;
}

}  // namespace

bool UploadFrame(WindowPicture& picture, const SdlWindow& window, const ComposedFrame& composed) {
  return window.renderer ? UploadRendered(window, picture.presenter.frame.data(), composed)
                         : UploadSurface(picture, window, composed);
}

// Composed at the time the snapshot was taken, so that the blink shows as
// the program's thread saw it.
void SdlFront::present() {
  const ComposedFrame composed = ComposeFrame(picture_.presenter, shown_, BlinkMilliseconds(shownAt_));
  if (UploadFrame(picture_, window_, composed)) picture_.frames.fetch_add(1, std::memory_order_relaxed);
  picture_.presents.fetch_add(1, std::memory_order_relaxed);
}

void SdlFront::redraw() {
  takeSnapshot();
  present();
}
