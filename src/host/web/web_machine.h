#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "host/common/key_script.h"
#include "host/common/idle_watch.h"
#include "host/common/script_player.h"
#include "host/web/web_keys.h"
#include "host/web/web_pace.h"
#include "host/common/window_speed.h"
#include "screen/compose.h"
#include "screen/failure.h"
#include "screen/machine.h"

struct WebSettings {
  bool sixteenColour = true;
  std::optional<TimeOfDay> clock;  // standing still; the browser's local time if empty
  std::vector<ScriptKey> keys;
  std::optional<std::uint64_t> polls;  // powers off at the poll after these
  std::uint64_t speed = kDefaultSpeed;
};

// The machine in a web page: the composed screen drawn on the page's canvas
// at the browser's frames, the DOM's key events typing the machine's keys,
// and the run paced to a number of polls per second. The program keeps its
// endless loops; at its keyboard polls the machine suspends it (Asyncify)
// and hands the thread to the browser.
class WebMachine final : public Machine {
 public:
  explicit WebMachine(WebSettings settings);

  void keyboardPolled() override;
  void service() override;
  void waitForKey() override;
  TimeOfDay timeOfDay() override;

  // A hold typed before the start is waited out before the program runs.
  void waitOutHold();

  // A key pressed on the page, while the program is suspended. Tells whether
  // it was used, so that the browser does not act on it too.
  bool keyDown(const PageKey& key, bool repeat);

  // The run is over: shows the screen as it was left.
  void showEnd(ProgramEnd::Reason how);

 private:
  void aim();
  void visit();
  void waitForFrame();
  void yieldToBrowser();
  bool framePending(double now) const;
  void present(double now);
  void compose(const MachineState& shown, BlinkPhase blink, std::uint32_t* rgba);
  void composeEnd(const MachineState& shown, ProgramEnd::Reason how);
  void setSpeed(std::uint64_t speed);

  ScriptPlayer script_;
  std::optional<TimeOfDay> clock_;
  WebPace pace_;
  std::uint64_t nextVisit_ = 0;

  std::vector<std::uint32_t> frame_;   // RGBA bytes as the canvas takes them
  std::vector<std::uint32_t> hidden_;  // the end's screen with blinking text hidden
  std::uint64_t shownChanges_ = UINT64_MAX;
  BlinkPhase shownBlink_ = BlinkPhase::Shown;

  IdleWatch idle_;
};
