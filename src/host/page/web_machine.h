#pragma once
#include <cstdint>
#include <vector>

#include "host/page/web_keys.h"
#include "host/page/web_pace.h"
#include "screen/compose.h"
#include "screen/failure.h"
#include "screen/machine.h"
#include "services/common/screen_damage.h"
#include "services/scripted/scripted_machine.h"

// The machine in a web page: the composed screen drawn on the page's canvas
// at the browser's frames, the DOM's key events typing the machine's keys,
// and the run paced to a number of polls per second. The program keeps its
// endless loops; at its keyboard polls the machine suspends it (Asyncify)
// and hands the thread to the browser.
class WebMachine final : public ScriptedMachine {
 public:
  explicit WebMachine(MachineSettings settings);

  void service() override;
  void waitForKey() override;

  // A hold typed before the start is waited out before the program runs.
  void waitOutHold();

  // A key pressed on the page, while the program is suspended. Tells whether
  // it was used, so that the browser does not act on it too.
  bool keyDown(const PageKey& key, bool repeat);

  // The run is over: shows the last picture, as every host's.
  void showEnd(ProgramEnd::Reason how);

 private:
  void polled() override;
  std::uint64_t nextVisitPoll() const override { return nextVisit_; }
  void changeSpeed(std::uint64_t speed) override { setSpeed(speed); }
  TimeOfDay localTime() override;
  void visit();
  void sleepUntilKey();
  void waitForFrame();
  void yieldToBrowser();
  bool framePending(double now) const;
  void present(double now);
  void compose(const MachineState& shown, BlinkPhase blink, std::uint32_t* rgba, const ScreenRect& area);
  void setSpeed(std::uint64_t speed);

  WebPace pace_;
  std::uint64_t nextVisit_ = 0;

  // RGBA bytes as the canvas takes them, as composed for the last frame.
  // Each frame composes again only what changed since, as damage_ gathers
  // it, into next_, and takes into frame_ and hands on only the tiles that
  // differ (shownDamage_).
  std::vector<std::uint32_t> frame_, next_;
  ScreenDamage damage_, shownDamage_;
  std::vector<std::int32_t> rects_;    // the changed rectangles, as the page takes them
  std::vector<std::uint32_t> hidden_;  // the end's screen with blinking text hidden
  std::uint64_t shownChanges_ = UINT64_MAX;
  BlinkPhase shownBlink_ = BlinkPhase::Shown;
  bool shownSettled_ = false;  // as the status line shows it
};
