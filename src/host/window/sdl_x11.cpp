// The window's X connection, on X11 only: a window destroyed from outside
// (xdotool windowclose) ends the run as the close button does; a connection
// that is gone (windowkill, the server ended) ends it through the action
// that main gives, since Xlib would exit at once.
#include "host/window/sdl_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "host/window/sdl_front.h"
#include "services/text/printable.h"

// Xlib's handlers are the process's, and there is one window.
struct X11Watch {
  static inline bool installed = false;
  static inline SdlFront* watched = nullptr;
  static inline Window window = 0;
  static inline XErrorHandler previousError = nullptr;
  static inline XIOErrorHandler previousIOError = nullptr;

  // Typed once, like the close button, so that the run's record keeps one end.
  static void lost(SdlFront& m) {
    if (m.loss_.windowGone.exchange(true)) return;
    m.requestEnd();
  }

  // Requests on the window that is gone fail, also those SDL makes on its
  // other connection and as it quits, and would end the process with
  // Xlib's message: once it is gone they mean nothing.
  static int onError(Display* display, XErrorEvent* e) {
    if (watched && (watched->loss_.windowGone ||
                    ((e->error_code == BadWindow || e->error_code == BadDrawable) && e->resourceid == window))) {
      lost(*watched);
      return 0;
    }
    return previousError ? previousError(display, e) : 0;
  }

  // Nothing of SDL's or Xlib's may be used again; Xlib exits if this returns.
  // Either thread may come here, the program's from its wake of the
  // window's; the first ends the run, a second waits for that.
  static int onIOError(Display*) {
    static std::atomic<bool> ending{false};
    if (ending.exchange(true))
      for (;;) pause();
    const char* name = std::getenv("DISPLAY");
    std::fprintf(stderr, "quolbrin: lost the connection to the X display '%s'; the run ends here\n",
                 Printable(name ? name : "").c_str());
    if (watched && watched->loss_.displayLost) watched->loss_.displayLost(*watched);
    std::exit(1);
  }

  // Every X event passes here as SDL takes it; only the window's end is
  // kept, so that it wakes a wait, and the rest are dropped.
  static int SDLCALL onEvent(void*, SDL_Event* event) {
    if (event->type != SDL_SYSWMEVENT) return 1;
    const XEvent& x = event->syswm.msg->msg.x11.event;
    if (watched && x.type == DestroyNotify && x.xdestroywindow.window == window) {
      lost(*watched);
      return 1;
    }
    return 0;
  }

  // Under a window manager SDL may not take the unmap of a window destroyed
  // from outside as its hiding (without one it does), and its close then
  // hides the window once more: it withdraws it and waits, without a
  // timeout, for an UnmapNotify that a window that is gone never gets.
  // Whether it waits at all rests on the attributes of the window, which X
  // cannot give for one that is gone: SDL reads them unset, so it waited
  // in one build and not in another. The unmap it waits for is put at the
  // head of its queue; if it does not wait, the event goes with the
  // connection.
  static void release(const SdlFront& m) {
    if (watched != &m || !m.loss_.windowGone) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(m.window(), &info) || info.subsystem != SDL_SYSWM_X11) return;
    XEvent unmap{};
    unmap.xunmap.type = UnmapNotify;
    unmap.xunmap.display = info.info.x11.display;
    unmap.xunmap.event = window;
    unmap.xunmap.window = window;
    XPutBackEvent(info.info.x11.display, &unmap);
  }
};

void InstallX11Handlers() {
  if (X11Watch::installed) return;
  X11Watch::previousError = XSetErrorHandler(X11Watch::onError);
  X11Watch::previousIOError = XSetIOErrorHandler(X11Watch::onIOError);
  X11Watch::installed = true;
}

void WatchX11(SdlFront& on, SDL_Window* window) {
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") != 0) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  X11Watch::watched = &on;
  X11Watch::window = info.info.x11.window;
  SDL_SetEventFilter(X11Watch::onEvent, nullptr);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void ReleaseGoneWindow(const SdlFront& on) { X11Watch::release(on); }

void UnwatchX11(const SdlFront& on) {
  if (X11Watch::watched == &on) {
    SDL_SetEventFilter(nullptr, nullptr);
    X11Watch::watched = nullptr;
  }
  if (X11Watch::installed) {
    XSetErrorHandler(X11Watch::previousError);
    XSetIOErrorHandler(X11Watch::previousIOError);
    X11Watch::installed = false;
  }
}
