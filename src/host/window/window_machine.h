#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/window/window_clock.h"
#include "host/window/window_link.h"
#include "host/window/window_pace.h"
#include "screen/compose.h"
#include "services/present/presenter.h"
#include "services/record/streamed_file.h"
#include "services/scripted/front_end.h"

// The window's machine, on the program's own thread: the run paced to a
// number of polls per second, a snapshot of the screen handed to the
// window's thread at each frame of the display's refresh, and the window's
// typing taken in from it through the machine's script, so that the record
// and its replays stay exact. It calls nothing of SDL's: the window's thread
// shows the snapshots (sdl_front.h). Waits block on the link, which an
// input wakes. Its state is kept by job: pacing (window_pacing.cpp), frames and
// the title (window_frames.cpp), input (window_input.cpp).
// What the composed screen depends on besides the shown page's pixels.
struct ScreenLook {
  std::int16_t mode = -1, colourMode = -1, displayPage = -1;
  bool graphicsShown = false;
  std::uint16_t palette[16] = {};
  TextCell text[kTextRows][kTextColumns];
  bool operator==(const ScreenLook&) const = default;
};
ScreenLook LookOf(const MachineState::Display& display);

class WindowMachine final : public ScriptedMachine {
 public:
  WindowMachine(MachineSettings settings, WindowLink& link);

  // The frames at `refreshRate` Hz, from now on.
  void startFrames(int refreshRate);

  // Takes in what the window's thread has sent: its keys, typed at the next
  // poll with the count of polls made, a speed, F9 and F5.
  void takeInput();
  // Hands the screen as it is now to the window, whatever the frames'
  // cadence: the last one, once the run has ended.
  void snapshotNow();

  // Records the frames from now on into `recording` (--record), with their
  // real delays, to the end of the run; F9's recordings are others, beside it.
  void startRecording(std::unique_ptr<GifFile> recording);
  // Ends the recordings under way, --record's and F9's, and completes their
  // files; false when one failed (said on stderr).
  bool stopRecording();
  bool recording() const { return recording_.whole != nullptr || recording_.keyed != nullptr; }
  // How F9's recordings play their frames.
  void chooseRecordingFrames(ChoiceSettings choice) { recording_.choice = choice; }

  std::uint64_t speed() const { return speed_; }

 private:
  // window_pacing.cpp
  void polled() override;
  void visited() override;
  void waitInHold() override;
  std::uint64_t nextVisitPoll() const override;
  void changeSpeed(std::uint64_t speed) override;
  TimeOfDay localTime() override;
  void idle();
  void pace(std::int64_t now);
  void visit(std::int64_t now);
  void sleepUntil(std::int64_t deadline);
  void waitForInput();
  void restartPace();
  // Tells the window's thread how the hold and the stop keys stand.
  void tellWindow();

  // window_frames.cpp
  bool framePending(std::int64_t now) { return FramePending(frames_, state, BlinkMilliseconds(now)); }
  bool frameDue(std::int64_t now) { return now >= frames_.next && framePending(now); }
  // Hands the window the screen at `now`: a frame, and recorded if `record`,
  // when it shows something new.
  void snapshot(std::int64_t now, bool record = true);
  // Whether the screen looks as it was last handed over.
  bool looksAsPosted(const ScreenDamage& damage) const;
  void notePosted(const ScreenDamage& damage);
  void nextFrame(std::int64_t now);
  void forceFrame();
  void recordFrame(BlinkPhase blink, std::int64_t now);
  // Ends F9's recording, if any, and completes its file; false when it failed.
  bool stopKeyedRecording();
  void noteSettled();
  void noteBoard(std::int64_t now);

  // window_input.cpp
  void setSpeed(std::uint64_t speed);
  void toggleRecording();
  // F5: the record so far into quolbrin-YYYYMMDD-HHMMSS.keys here, named on stdout.
  void saveKeysSoFar();

  WindowLink& link_;
  WindowPace pace_;
  // The frames' cadence, and what the window was last handed.
  struct Frames : FrameMark {
    std::int64_t interval = 0, next = 0;
    bool forced = false;  // the next is handed on even if it looks as the last
  } frames_;
  // The look of the screen last handed to the window, to tell a frame that
  // shows nothing new (cells drawn again as they were) from one that does.
  struct Posted {
    std::vector<std::uint8_t> page = std::vector<std::uint8_t>(kScreenWidth * kScreenHeight);  // the shown one
    ScreenLook look;
  } posted_;
  // The recordings: --record's and F9's, each a file of its own.
  struct Recording {
    std::unique_ptr<GifFile> whole;              // --record's, the run to its end
    std::unique_ptr<GifFile> keyed;              // F9's, its name said when it starts and ends
    ChoiceSettings choice = ProgramRecording();  // F9's: as --record-speed and --record-quiet ask
  } recording_;
  // What the title says of the run besides its speed and recording.
  struct Title {
    bool settled = false;        // the board has settled
    std::string board;           // BoardStatus
    std::int64_t nextBoard = 0;  // when to look at the board again
    bool changed = true;         // the window is to be told
  } title_;
  std::vector<WindowInput> inputs_;
  std::uint64_t speedsTaken_ = 0;
};
