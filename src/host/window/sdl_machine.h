#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "screen/compose.h"
#include "screen/machine.h"
#include "services/common/pacer.h"
#include "services/common/screen_damage.h"
#include "services/record/streamed_file.h"
#include "services/scripted/scripted_machine.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
union SDL_Event;
struct SDL_KeyboardEvent;

// The window's own settings besides the machine's.
struct WindowSettings : MachineSettings {
  int scale = 0;  // 0: the largest whole number that fits the display, at most 2
  bool fourByThree = false;
  bool fullscreen = false;
};

// The machine in an SDL window: the composed screen shown at the display's
// refresh, the PC keyboard typing the machine's keys, and the run paced to
// a number of polls per second. While the program only waits for a key it
// sleeps until an event comes.
class SdlMachine final : public ScriptedMachine {
 public:
  // Nothing, with SDL's reason in `error`, when no window can be opened.
  static std::unique_ptr<SdlMachine> Open(WindowSettings settings, std::string& error);
  ~SdlMachine() override;

  void service() override;
  void waitForKey() override;

  // One event of the window system: keys typed, the window's own keys, the
  // close button, the window shown anew.
  void handleEvent(const SDL_Event& event);

  // Shows the screen as it is now, without waiting for the next frame.
  void redraw();
  SDL_Window* window() const { return window_; }

  // Records the frames presented from now on into `recording` (--record),
  // with their real delays.
  void startRecording(std::unique_ptr<GifFile> recording);
  // Ends the recording, if any, and completes its file; false when the
  // recording failed (said on stderr).
  bool stopRecording();
  bool recording() const { return recording_ != nullptr; }
  // What ends the run once the connection to the display is lost (a line
  // on stderr has said so): nothing of SDL's may be used again, so it ends
  // the process itself. Without one, or if it returns, the exit status is 1.
  void onDisplayLost(void (*action)(const SdlMachine&)) { displayLost_ = action; }

  std::uint64_t speed() const { return speed_; }
  std::uint64_t frames() const { return frames_; }
  // The frame as presented: the whole screen as the window shows it since
  // the last present, kScreenWidth x kScreenHeight pixels of 0xRRGGBB.
  const std::uint32_t* presentedFrame() const { return frame_.data(); }
  bool fullscreen() const { return fullscreen_; }

 private:
  explicit SdlMachine(WindowSettings settings);
  bool openWindow(int scale, std::string& error);
  bool createWindow(int scale, std::string& error);

  // sdl_pacing.cpp
  void polled() override;
  std::uint64_t nextVisitPoll() const override;
  void changeSpeed(std::uint64_t speed) override { setSpeed(speed); }
  TimeOfDay localTime() override;
  void idle();
  void pace(std::int64_t now);
  void visit(std::int64_t now);
  void takeEvents();
  void sleepUntil(std::int64_t deadline);
  void waitForEvent();
  void restartPace();

  // sdl_present.cpp
  bool framePending(std::int64_t now);
  void present(std::int64_t now);
  void takeChanges();
  bool presentRendered(std::span<const ScreenRect> changed);
  bool presentSurface(std::span<const ScreenRect> changed);

  // sdl_x11.cpp
  friend struct X11Watch;
  static void installX11Handlers();
  void watchX11();
  void unwatchX11();

  // sdl_keys.cpp
  void keyDown(const SDL_KeyboardEvent& key);
  void textTyped(const char* utf8);
  void setSpeed(std::uint64_t speed);
  void toggleFullscreen();
  void takeScreenshot();
  // F5: the record so far into quolbrin-YYYYMMDD-HHMMSS.keys here, named on stdout.
  void saveKeysSoFar();

  // sdl_record.cpp
  void toggleRecording();
  void recordFrame(BlinkPhase blink, std::int64_t now);
  void showTitle();
  void noteSettled();

  bool fourByThree_;
  bool fullscreen_;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;  // with a renderer
  // Without one: the window's surface, drawn from source_, which shows frame_.
  SDL_Surface* source_ = nullptr;
  SDL_Surface* drawnSurface_ = nullptr;
  int drawnWidth_ = 0, drawnHeight_ = 0;
  // The screen as composed for the last frame. Each frame composes again
  // only what changed since, as damage_ gathers it, into next_, and takes
  // into frame_ and hands on only the tiles that differ (shownDamage_).
  std::vector<std::uint32_t> frame_ = std::vector<std::uint32_t>(kScreenWidth * kScreenHeight);
  std::vector<std::uint32_t> next_ = std::vector<std::uint32_t>(kScreenWidth * kScreenHeight);
  ScreenDamage damage_, shownDamage_;

  Pacer pacer_;
  std::uint64_t pollsPerVisit_ = 1;
  std::int64_t nextEvents_ = 0;

  std::int64_t frameInterval_ = 0, nextFrame_ = 0;
  std::uint64_t shownChanges_ = UINT64_MAX;
  BlinkPhase shownBlink_ = BlinkPhase::Shown;
  bool exposed_ = true;  // the window needs drawing whatever changed
  std::uint64_t frames_ = 0;

  // The key press just taken had a meaning of its own; the text it also
  // typed is dropped.
  bool dropText_ = false;

  std::unique_ptr<GifFile> recording_;
  bool announced_ = false;     // F9's: its name is said when it starts and ends
  bool titleSettled_ = false;  // the title says the board has settled
  // The window was destroyed from outside; the run ends as by its close
  // button.
  bool windowGone_ = false;
  void (*displayLost_)(const SdlMachine&) = nullptr;
};
