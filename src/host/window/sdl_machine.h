#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "host/window/sdl_keys.h"
#include "host/window/sdl_pacing.h"
#include "host/window/sdl_picture.h"
#include "host/window/sdl_recording.h"
#include "host/window/sdl_window.h"
#include "host/window/sdl_x11.h"
#include "screen/compose.h"
#include "screen/machine.h"
#include "services/record/streamed_file.h"
#include "services/scripted/scripted_machine.h"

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
// sleeps until an event comes. Its state is kept by job, a part for each:
// set-up (sdl_window.h), presenting (sdl_picture.h), keys (sdl_keys.h),
// pacing (sdl_pacing.h), recording and title (sdl_recording.h), and the X
// connection (sdl_x11.h); its methods are in the part's .cpp.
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
  SDL_Window* window() const { return window_.window; }

  // Records the frames presented from now on into `recording` (--record),
  // with their real delays.
  void startRecording(std::unique_ptr<GifFile> recording);
  // Ends the recording, if any, and completes its file; false when the
  // recording failed (said on stderr).
  bool stopRecording();
  bool recording() const { return recording_.file != nullptr; }
  // How F9's recordings play their frames.
  void chooseRecordingFrames(ChoiceSettings choice) { recording_.choice = choice; }
  // What ends the run once the connection to the display is lost (a line
  // on stderr has said so): nothing of SDL's may be used again, so it ends
  // the process itself. Without one, or if it returns, the exit status is 1.
  void onDisplayLost(void (*action)(const SdlMachine&)) { loss_.displayLost = action; }

  std::uint64_t speed() const { return speed_; }
  std::uint64_t frames() const { return picture_.frames; }
  // The frame as presented: the whole screen as the window shows it since
  // the last present, kScreenWidth x kScreenHeight pixels of 0xRRGGBB.
  const std::uint32_t* presentedFrame() const { return picture_.presenter.frame.data(); }
  bool fullscreen() const { return window_.fullscreen; }

 private:
  explicit SdlMachine(WindowSettings settings);

  // sdl_window.cpp
  bool openWindow(int scale, std::string& error);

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

  // sdl_picture.cpp
  void present(std::int64_t now);

  // sdl_x11.cpp
  friend struct X11Watch;

  // sdl_keys.cpp
  void keyDown(const SDL_KeyboardEvent& key);
  void textTyped(const char* utf8);
  void setSpeed(std::uint64_t speed);
  void toggleFullscreen();
  void takeScreenshot();
  // F5: the record so far into quolbrin-YYYYMMDD-HHMMSS.keys here, named on stdout.
  void saveKeysSoFar();

  // sdl_recording.cpp
  void toggleRecording();
  void recordFrame(BlinkPhase blink, std::int64_t now);
  void showTitle();
  void noteSettled();
  // The title's account of the board, brought up to date a few times a second.
  void noteBoard(std::int64_t now);

  SdlWindow window_;
  WindowPicture picture_;
  WindowPace pace_;
  WindowKeys keys_;
  WindowRecording recording_;
  WindowLoss loss_;
};
