#pragma once
#include <cstdint>

#include "services/present/presenter.h"

struct SDL_Surface;
struct SdlWindow;

// The window's presenting: the presenter, what the window's surface was
// last drawn as, and the frames' cadence at the display's refresh. Times
// are nanoseconds of the steady clock (sdl_clock.h).
struct WindowPicture {
  Presenter presenter;
  // The surface drawn last and its size: a new surface or size is drawn whole.
  SDL_Surface* drawnSurface = nullptr;
  int drawnWidth = 0, drawnHeight = 0;
  std::int64_t frameInterval = 0, nextFrame = 0;
  std::uint64_t frames = 0;  // presented with something drawn
};

// The frames at `refreshRate` Hz.
void StartFrames(WindowPicture& picture, int refreshRate);

// Whether a frame at `now` shows something new (FramePending).
bool FramePending(WindowPicture& picture, const MachineState& state, std::int64_t now);
// Whether a frame is due at `now`: the refresh's time has come and it shows
// something new.
bool FrameDue(WindowPicture& picture, const MachineState& state, std::int64_t now);

// Puts the composed frame into the window: only the changed rectangles,
// unless it is to be drawn whole. False when nothing was drawn.
bool UploadFrame(WindowPicture& picture, const SdlWindow& window, const ComposedFrame& composed);

// A frame was presented at `now`: counted if drawn, and the next one due.
void FramePresented(WindowPicture& picture, bool drawn, std::int64_t now);
