#include "host/window/window_title.h"

#include "services/observe/fate.h"
#include "services/pace/speed.h"
#include "services/text/grouped_number.h"

namespace {

// Grouped as the polls beside it are.
std::string TitleSpeed(std::uint64_t speed) { return speed == kUnlimitedSpeed ? "max" : GroupedNumber(speed); }

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string WindowTitle(std::uint64_t speed) { return "Quolbrin (speed " + TitleSpeed(speed) + ")"; }

std::string WindowTitle(std::uint64_t speed, const TitleFacts& facts) {
  std::string title = WindowTitle(speed);
  if (facts.recording || facts.settled || !facts.board.empty()) {
    title.pop_back();
    if (facts.recording) title += ", recording";
    if (!facts.board.empty()) title += ", " + facts.board;
    // The board's status names its fate last. Every rule window needs a
    // live neighbour to make a cell live, so an empty board stays empty;
    // a settled one that still has cells may come to life again when the
    // arrows move the window of counts.
    if (EndsWith(facts.board, ", died")) {
      title += ": no rule window brings it back";
    } else if (facts.settled) {
      title += ", settled: moving the rule window may change it";
    }
    title += ')';
  }
  return title;
}
