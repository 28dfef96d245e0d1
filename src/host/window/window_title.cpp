/*
 * Builds the window's title from the speed and the facts of the run.
 */
#include "host/window/window_title.h"

#include "services/common/speed.h"

std::string WindowTitle(std::uint64_t speed) { return "Quolbrin (speed " + SpeedText(speed) + ")"; }

std::string WindowTitle(std::uint64_t speed, const TitleFacts& facts) {
  std::string title = WindowTitle(speed);
  if (facts.recording || facts.settled || !facts.board.empty()) {
    // Takes off the closing bracket, so that the facts go inside it.
    title.pop_back();
    if (facts.recording) title += ", recording";
    if (!facts.board.empty()) title += ", " + facts.board;
    if (facts.settled) title += ", settled: move the window";
    title += ')';
  }
  return title;
}
