#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/page/web_keys.h"
#include "host/page/web_pace.h"
#include "screen/compose.h"
#include "screen/failure.h"
#include "screen/machine.h"
#include "services/present/presenter.h"
#include "services/scripted/front_end.h"

// The machine in a web page: the composed screen drawn on the page's canvas
// at the browser's frames, the DOM's key events typing the machine's keys,
// and the run paced to a number of polls per second. The program keeps its
// endless loops; at its keyboard polls the machine suspends it (Asyncify)
// and hands the thread to the browser.
class WebMachine final : public ScriptedMachine {
 public:
  explicit WebMachine(MachineSettings settings);

  // A hold typed before the start is waited out before the program runs.
  void waitOutHold();

  // A key pressed on the page, while the program is suspended. Tells whether
  // it was used, so that the browser does not act on it too.
  bool keyDown(const PageKey& key, bool repeat);

  // The run is over: shows the last picture, as every host's.
  void showEnd(ProgramEnd::Reason how);

  // The screen as --screenshot writes it at this poll, in the canvas's
  // bytes: what the canvas shows may be a frame behind, or blinking text in
  // its hidden phase. Valid until the next call.
  const std::uint32_t* screenshot();

 private:
  void polled() override;
  void visited() override;
  void waitInHold() override;
  std::uint64_t nextVisitPoll() const override { return nextVisit_; }
  void changeSpeed(std::uint64_t speed) override { setSpeed(speed); }
  TimeOfDay localTime() override;
  void visit();
  // The status line's account of the board, brought up to date a few times a second.
  void noteBoard();
  // The phase the page's gestures go by.
  void notePhase();
  void sleepUntilKey();
  void waitForFrame();
  void yieldToBrowser();
  bool framePending(double now);
  void present(double now);
  void setSpeed(std::uint64_t speed);

  WebPace pace_;
  std::uint64_t nextVisit_ = 0;

  Presenter presenter_;
  // The canvas's copy of the frame, in the RGBA bytes it takes, kept for
  // the tiles handed on; and the end's screen with blinking text hidden.
  std::vector<std::uint32_t> canvas_, hidden_, screenshot_;
  std::vector<std::int32_t> rects_;  // the changed rectangles, as the page takes them
  bool shownSettled_ = false;        // as the status line shows it
  // The program's random numbers at the last frame: the board has run since
  // when they differ, and a frame is due even if no disc changed colour, so
  // that the page's polls and frames go on as the board runs.
  std::uint64_t presentedDraws_ = UINT64_MAX;
  std::string shownBoard_;  // BoardStatus, as the status line shows it
  double nextBoard_ = 0;    // when the status line is to look at the board again
  int shownPhase_ = -1;     // PagePhase, as the page was last told it
};
