#include <SDL.h>

#include <utility>

#include "host/window/sdl_front.h"
#include "host/window/window_clock.h"

namespace {

// The longest wait for an event: the program's posts and its end wake it,
// so this is only what a lost wake would cost.
constexpr int kLongestWaitMilliseconds = 1000;

}  // namespace

void SdlFront::serve() {
  while (!link_.programEnded()) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, kLongestWaitMilliseconds)) handleEvent(event);
    takeEvents();
    update();
  }
  update();
}

void SdlFront::takeEvents() {
  SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handleEvent(event);
}

void SdlFront::update() {
  if (takeSnapshot() || picture_.presenter.exposed) present();
}

// The snapshot's display becomes the one shown; its storage goes back to
// the program's thread, which fills it whole.
bool SdlFront::takeSnapshot() {
  WindowSnapshot* snapshot = link_.take();
  if (!snapshot) return false;
  std::swap(shown_.display, snapshot->display);
  picture_.presenter.damage.add(snapshot->damage);
  shownAt_ = snapshot->taken;
  // A speed sent and not yet taken in stays as the title shows it; the
  // title is made anew only when what it says has changed.
  const std::uint64_t speed = snapshot->speedsTaken == speedsSent_ ? snapshot->speed : speed_;
  if (speed != speed_ || snapshot->recording != title_.recording || snapshot->settled != title_.settled ||
      snapshot->board != title_.board) {
    speed_ = speed;
    title_.recording = snapshot->recording;
    title_.settled = snapshot->settled;
    std::swap(title_.board, snapshot->board);
    showTitle();
  }
  return true;
}

void SdlFront::showTitle() { SDL_SetWindowTitle(window_.window, WindowTitle(speed_, title_).c_str()); }
