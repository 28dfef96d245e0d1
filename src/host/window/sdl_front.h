#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "host/window/sdl_keys.h"
#include "host/window/sdl_picture.h"
#include "host/window/sdl_window.h"
#include "host/window/sdl_x11.h"
#include "host/window/window_link.h"
#include "host/window/window_title.h"
#include "screen/machine.h"
#include "services/view/recording_view.h"

union SDL_Event;
struct SDL_KeyboardEvent;

// The window's own settings.
struct FrontSettings {
  int scale = 0;  // 0: the largest whole number that fits the display, at most 2
  bool fourByThree = false;
  bool fullscreen = false;
  bool sixteenColour = true;                      // the machine's
  std::uint64_t speed = 0;                        // the machine's at the start
  ScreenCrop screenshotCrop = ScreenCrop::Whole;  // F12's
};

// The window, on the main thread, where every call of SDL's is made: it
// shows the snapshots that the program's thread hands over through the
// link, and sends it what the keyboard types. The window's own keys act
// here (F11, F12, PageUp and PageDown) or are sent on (F9, F5). Its state
// is kept by job, a part for each: set-up (sdl_window.h), presenting
// (sdl_picture.h), keys (sdl_keys.h) and the X connection (sdl_x11.h);
// its methods are in the part's .cpp, the loop in sdl_serve.cpp.
class SdlFront {
 public:
  // Nothing, with SDL's reason in `error`, when no window can be opened.
  static std::unique_ptr<SdlFront> Open(const FrontSettings& settings, WindowLink& link, std::string& error);
  ~SdlFront();
  SdlFront(const SdlFront&) = delete;
  SdlFront& operator=(const SdlFront&) = delete;

  // Takes in the window system's events and shows what the program's
  // thread hands over, sleeping in between, until the program has ended.
  void serve();

  // One event of the window system: keys typed, the window's own keys, the
  // close button, the window shown anew.
  void handleEvent(const SDL_Event& event);
  // Every event queued, without waiting.
  void takeEvents();
  // Shows the newest snapshot, if one came since the last; and the screen
  // again if the window was uncovered.
  void update();
  // Shows the newest snapshot, whether new or not.
  void redraw();

  // What the keyboard's close button and the window's loss type.
  void requestEnd();

  // What ends the run once the connection to the display is lost (a line
  // on stderr has said so): nothing of SDL's may be used again, so it ends
  // the process itself. Without one, or if it returns, the exit status is 1.
  void onDisplayLost(void (*action)(const SdlFront&)) { loss_.displayLost = action; }

  SDL_Window* window() const { return window_.window; }
  int refreshRate() const;
  // The speed as the title shows it.
  std::uint64_t speed() const { return speed_; }
  // The frames presented with something drawn, and all the presents.
  std::uint64_t frames() const { return picture_.frames.load(std::memory_order_relaxed); }
  std::uint64_t presents() const { return picture_.presents.load(std::memory_order_relaxed); }
  bool fullscreen() const { return window_.fullscreen; }

 private:
  SdlFront(const FrontSettings& settings, WindowLink& link);

  // sdl_window.cpp
  bool openWindow(int scale, std::string& error);

  // sdl_picture.cpp
  void present();

  // sdl_serve.cpp
  bool takeSnapshot();
  void showTitle();

  // sdl_x11.cpp
  friend struct X11Watch;

  // sdl_keys.cpp
  void keyDown(const SDL_KeyboardEvent& key);
  void textTyped(const char* utf8);
  void send(WindowInput::Kind kind, KeyString key = {});
  void setSpeed(std::uint64_t speed);
  void toggleFullscreen();
  void takeScreenshot();

  WindowLink& link_;
  ScreenCrop screenshotCrop_ = ScreenCrop::Whole;
  MachineState shown_;        // the screen as the window shows it: the newest snapshot taken
  std::int64_t shownAt_ = 0;  // when the program took the snapshot shown
  SdlWindow window_;
  WindowPicture picture_;
  WindowKeys keys_;
  WindowLoss loss_;
  std::uint64_t speed_;
  std::uint64_t speedsSent_ = 0;
  // A break or the end was sent; atomic, since the X connection's error
  // handler may send the end from the program's thread (sdl_x11.cpp).
  std::atomic<bool> stopSent_{false};
  TitleFacts title_;
  std::uint32_t wakeEvent_ = 0;  // SDL's user event that the program's posts push
};
