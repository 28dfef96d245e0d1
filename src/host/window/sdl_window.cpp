#include "host/window/sdl_window.h"

#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/window/sdl_front.h"
#include "host/window/sdl_x11.h"
#include "host/window/window_title.h"
#include "host/window/window_view.h"
#include "services/text/printable.h"

namespace {

// SDL counts a software OpenGL (Mesa's llvmpipe, as under Xvfb or in a
// virtual machine) as accelerated; its name tells.
bool RendersInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE)) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned);
  void* address = SDL_GL_GetProcAddress("glGetString");
  if (!address) return false;
  GetString getString = nullptr;
  std::memcpy(&getString, &address, sizeof getString);
  constexpr unsigned kGlRenderer = 0x1F01;
  const auto* name = reinterpret_cast<const char*>(getString(kGlRenderer));
  if (!name) return false;
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (std::strstr(name, software)) return true;
  return false;
}

const char* Variable(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// Whether the Wayland display that WAYLAND_DISPLAY names has its socket: a
// path of its own, or a name in XDG_RUNTIME_DIR. Probing one that has none
// would only get libwayland's own line on stderr. Empty when it has one;
// else why not.
std::string WaylandUnreachable(const char* display) {
  std::string socket = display;
  if (display[0] != '/') {
    const char* runtime = Variable("XDG_RUNTIME_DIR");
    if (!runtime) return "XDG_RUNTIME_DIR is not set";
    socket = std::string(runtime) + "/" + display;
  }
  struct stat st {};
  if (stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return "there is no socket '" + Printable(socket) + "'";
  return {};
}

// The names in a comma-separated SDL_VIDEODRIVER that this SDL lacks.
std::string UnknownDrivers(const std::string& asked) {
  std::string unknown;
  for (std::size_t from = 0; from <= asked.size();) {
    const std::size_t comma = std::min(asked.find(',', from), asked.size());
    const std::string name = asked.substr(from, comma - from);
    bool known = false;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
      known = known || SDL_strcasecmp(SDL_GetVideoDriver(i), name.c_str()) == 0;
    if (!known) unknown += (unknown.empty() ? "" : ", ") + Quoted(name);
    from = comma + 1;
  }
  return unknown;
}

std::string KnownDrivers() {
  std::string known;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) known += (i ? ", " : "") + std::string(SDL_GetVideoDriver(i));
  return known;
}

// Hidden until OpenWindow has settled how to draw: a window shown and then
// made anew would flash on the screen, and whoever gave the first one the
// keyboard, a person or a window manager, would type into a window that is
// gone. Those keys were lost.
bool CreateWindow(SdlWindow& w, int scale, const std::string& title, std::string& error) {
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  if (w.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  w.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowWidth * scale,
                              WindowHeight(w.fourByThree) * scale, flags);
  if (!w.window) error = SDL_GetError();
  return w.window != nullptr;
}

}  // namespace

std::string ChooseVideoDriver() {
  // The signals are the host's own (the break key, the end of the run); SDL
  // would make them a close request.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // Left to itself SDL falls back to a window that nobody sees; unless asked
  // for another, only the displays that the environment names and that can
  // be there, and the console's. A failure then names what was tried.
  const char* x11 = Variable("DISPLAY");
  const char* wayland = Variable("WAYLAND_DISPLAY");
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (asked && !*asked) asked = nullptr;
  std::string failure = "no display: DISPLAY is not set";  // what SDL_Init failing means
  if (asked) {
    const std::string unknown = UnknownDrivers(asked);
    failure = unknown.empty() ? "the video driver " + Quoted(asked) + " that SDL_VIDEODRIVER asks for cannot start"
                              : "SDL_VIDEODRIVER names a video driver this SDL lacks: " + unknown + " (it has " +
                                    KnownDrivers() + ")";
  } else {
    std::string drivers, displays;
    if (x11) {
      drivers += "x11,";
      displays = "the X display '" + Printable(x11) + "' (DISPLAY)";
    }
    if (wayland) {
      const std::string unreachable = WaylandUnreachable(wayland);
      if (unreachable.empty()) drivers += "wayland,";
      displays += (displays.empty() ? "" : " nor ") + std::string("the Wayland display '") + Printable(wayland) +
                  "' (WAYLAND_DISPLAY" + (unreachable.empty() ? "" : ": " + unreachable) + ")";
    }
    if (!displays.empty()) failure = displays + " cannot be opened";
    drivers += "KMSDRM";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  return failure;
}

bool OpenWindow(SdlWindow& w, int scale, const std::string& title, std::uint32_t* frame, std::string& error) {
  SDL_Rect usable{};
  const bool bounded = SDL_GetDisplayUsableBounds(0, &usable) == 0;
  if (scale == 0) {
    scale = bounded ? DefaultScale(usable.w, usable.h, w.fourByThree) : 1;
  } else if (bounded && LargestFittingScale(usable.w, usable.h, w.fourByThree) < scale) {
    // Asked for, so opened as asked: the window system may still show it
    // whole, on a larger display or scaled down.
    const int fits = LargestFittingScale(usable.w, usable.h, w.fourByThree);
    const std::string largest =
        fits > 0 ? "the largest scale that fits is " + std::to_string(fits) : std::string("not even scale 1 fits");
    std::fprintf(stderr,
                 "quolbrin: warning: the window at --scale %d (%dx%d) is larger than the display's usable %dx%d; %s\n",
                 scale, kWindowWidth * scale, WindowHeight(w.fourByThree) * scale, usable.w, usable.h, largest.c_str());
  }
  if (!CreateWindow(w, scale, title, error)) return false;
  w.renderer = SDL_CreateRenderer(w.window, -1, 0);
  // A renderer asked for by name (SDL_RENDER_DRIVER) is kept whatever it costs.
  const bool chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  if (!w.renderer || (!chosen && RendersInSoftware(w.renderer))) {
    // Without a graphics card SDL's renderers draw the whole window through
    // a software OpenGL, at a cost of several times the program's own work;
    // the window's plain surface takes only what changed. The
    // window is made anew, without the OpenGL visual.
    if (w.renderer) {
      SDL_DestroyRenderer(w.renderer);
      w.renderer = nullptr;
      SDL_DestroyWindow(w.window);
      w.window = nullptr;
      if (!CreateWindow(w, scale, title, error)) return false;
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_GetWindowSurface(w.window)) {
      w.source = SDL_CreateRGBSurfaceWithFormatFrom(frame, kScreenWidth, kScreenHeight, 32, kScreenWidth * 4,
                                                    SDL_PIXELFORMAT_RGB888);
      if (!w.source) {
        error = SDL_GetError();
        return false;
      }
    } else {
      w.renderer = SDL_CreateRenderer(w.window, -1, 0);
    }
  }
  if (w.renderer) {
    w.texture =
        SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
    if (!w.texture) {
      error = SDL_GetError();
      return false;
    }
  }
  return true;
}

int RefreshRate(const SdlWindow& w) {
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(w.window, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 60;
}

void ShowWindow(SdlWindow& w) {
  SDL_ShowWindow(w.window);
  SDL_StartTextInput();
  // The mouse means nothing to the program; its motion would only wake the
  // waits.
  for (const Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL})
    SDL_EventState(type, SDL_IGNORE);
}

void ToggleFullscreen(SdlWindow& w) {
  if (SDL_SetWindowFullscreen(w.window, w.fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) == 0)
    w.fullscreen = !w.fullscreen;
  // SDL waits for the window system to answer (about 75 ms without a
  // window manager): the F11 presses that came meanwhile are dropped, so
  // that one toggle at a time is in flight however fast they come.
  SDL_PumpEvents();
  SDL_FilterEvents(
      [](void*, SDL_Event* e) -> int { return !(e->type == SDL_KEYDOWN && e->key.keysym.sym == SDLK_F11); }, nullptr);
}

void CloseWindow(SdlWindow& w) {
  if (w.source) SDL_FreeSurface(w.source);
  if (w.texture) SDL_DestroyTexture(w.texture);
  if (w.renderer) SDL_DestroyRenderer(w.renderer);
  if (w.window) SDL_DestroyWindow(w.window);
  w = SdlWindow{};
  SDL_Quit();
}

std::unique_ptr<SdlFront> SdlFront::Open(const FrontSettings& settings, WindowLink& link, std::string& error) {
  const std::string failure = ChooseVideoDriver();
  InstallX11Handlers();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = failure;
    SDL_Quit();
    return nullptr;
  }
  std::unique_ptr<SdlFront> front(new SdlFront(settings, link));
  if (!front->openWindow(settings.scale, error)) return nullptr;
  return front;
}

SdlFront::SdlFront(const FrontSettings& settings, WindowLink& link)
    : link_(link), screenshotCrop_(settings.screenshotCrop), shown_(settings.sixteenColour), speed_(settings.speed) {
  window_.fourByThree = settings.fourByThree;
  window_.fullscreen = settings.fullscreen;
}

SdlFront::~SdlFront() {
  link_.onPost(nullptr, nullptr);
  ReleaseGoneWindow(*this);
  CloseWindow(window_);
  UnwatchX11(*this);
}

int SdlFront::refreshRate() const { return RefreshRate(window_); }

bool SdlFront::openWindow(int scale, std::string& error) {
  if (!OpenWindow(window_, scale, WindowTitle(speed_), picture_.presenter.frame.data(), error)) return false;
  wakeEvent_ = SDL_RegisterEvents(1);
  if (wakeEvent_ != static_cast<std::uint32_t>(-1)) {
    // SDL_PushEvent may be called from any thread: the one call of SDL's
    // that the program's thread makes, to wake this one's wait.
    link_.onPost(
        [](void* front) {
          SDL_Event event{};
          event.type = static_cast<SdlFront*>(front)->wakeEvent_;
          SDL_PushEvent(&event);
        },
        this);
  }
  WatchX11(*this, window_.window);
  ShowWindow(window_);
  present();
  return true;
}
