#pragma once
#include <atomic>
#include <cstdint>

#include "services/present/presenter.h"

struct SDL_Surface;
struct SdlWindow;

// The window's presenting: the presenter, what the window's surface was
// last drawn as, and the frames counted. The counts are atomic, since the
// run's end without a display may read them from the program's thread.
struct WindowPicture {
  Presenter presenter;
  // The surface drawn last and its size: a new surface or size is drawn whole.
  SDL_Surface* drawnSurface = nullptr;
  int drawnWidth = 0, drawnHeight = 0;
  std::atomic<std::uint64_t> frames{0};    // presented with something drawn
  std::atomic<std::uint64_t> presents{0};  // all of them
};

// Puts the composed frame into the window: only the changed rectangles,
// unless it is to be drawn whole. False when nothing was drawn.
bool UploadFrame(WindowPicture& picture, const SdlWindow& window, const ComposedFrame& composed);
