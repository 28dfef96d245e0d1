#pragma once
#include <cstdint>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

// The window's set-up: the window and how it draws. With a renderer the
// frame goes through a streaming texture; without one (no graphics card)
// onto the window's own surface, from `source`, which shows the frame in
// place.
struct SdlWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;  // with a renderer
  SDL_Surface* source = nullptr;   // without one
  bool fourByThree = false;
  bool fullscreen = false;
};

// Sets SDL's hints and the video drivers to try: unless SDL_VIDEODRIVER
// asks for one, only the displays that the environment names and that can
// be there, and the console's. Returns what SDL_Init failing then means.
std::string ChooseVideoDriver();

// Opens the window, hidden, at `scale` (0: DefaultScale on the display),
// with the way it draws `frame` (kScreenWidth x kScreenHeight pixels of
// 0xRRGGBB, which must outlive it). False, with SDL's reason in `error`,
// when it cannot; what was made is freed by CloseWindow.
bool OpenWindow(SdlWindow& w, int scale, const std::string& title, std::uint32_t* frame, std::string& error);

// The display's refresh rate in Hz; 60 when it does not say.
int RefreshRate(const SdlWindow& w);

// Shows the window, with text input on and the mouse's events ignored.
void ShowWindow(SdlWindow& w);

// F11: full screen on the desktop, or back. The F11 presses that came while
// the window system answered are dropped.
void ToggleFullscreen(SdlWindow& w);

// Frees what OpenWindow made and quits SDL.
void CloseWindow(SdlWindow& w);
