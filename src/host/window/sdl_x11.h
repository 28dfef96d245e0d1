#pragma once

#include <atomic>

class SdlFront;
struct SDL_Window;

// What the window's X connection has seen (X11 only): the window destroyed
// from outside, which ends the run as the close button does, and what ends
// the process once the connection itself is gone.
struct WindowLoss {
  std::atomic<bool> windowGone{false};
  void (*displayLost)(const SdlFront&) = nullptr;
};

// Xlib's error handlers, before SDL_Init: SDL puts its own in front, passes
// the errors it does not want on to the one it found, and puts that back
// when it quits.
void InstallX11Handlers();
// Watches `window` of `on` for its end, when the video driver is X11.
void WatchX11(SdlFront& on, SDL_Window* window);
// Before the window is closed: one destroyed from outside is handed to
// SDL's close as already unmapped, since SDL may still count it shown.
void ReleaseGoneWindow(const SdlFront& on);
// After SDL_Quit, which has closed the connections: the handlers as they were.
void UnwatchX11(const SdlFront& on);
