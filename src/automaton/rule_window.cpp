/*
 * Turns one key into a change of the rule window and repaints the legend only when a bound has
 * moved.
 */
#include "automaton/rule_window.h"

#include "app/quit_prompt.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"

void HandleKey(Program& p, KeyString key, std::int16_t& ruleHigh, std::int16_t& ruleLow) {
  bool changed = false;
  if (key == kKeyRight) {
    // Both bounds shift together and ruleLow never exceeds ruleHigh, so testing the leading bound
    // is enough.
    if (ruleHigh < 6) {
      ++ruleHigh;
      ++ruleLow;
      changed = true;
    }
  } else if (key == kKeyLeft) {
    if (ruleLow > 1) {
      --ruleHigh;
      --ruleLow;
      changed = true;
    }
  } else if (key == kKeyUp) {
    if (ruleHigh < 6) {
      ++ruleHigh;
      changed = true;
    }
  } else if (key == kKeyDown) {
    // A window of one count, such as [3, 3], shrinks no further: RuleColour needs low <= high.
    if (ruleHigh > ruleLow) {
      --ruleHigh;
      changed = true;
    }
  } else if (key == kKeyEsc) {
    ConfirmQuit(p);
  }
  if (changed) ShowRuleLegend(p, ruleHigh, ruleLow);
}

void ShowRuleLegend(Program& p, const std::int16_t& ruleHigh, const std::int16_t& ruleLow) {
  for (std::int16_t i = 1; i <= 6; ++i) {
    const std::int16_t c = (ruleLow <= i && i <= ruleHigh) ? i : 0;
    // Centres run from x = 160 for disc 1 to 260 for disc 6.
    const auto x = static_cast<std::int16_t>(20 * i + 140);
    DrawCircle(p.machine, x, std::int16_t{385}, 7.0f, c);
    FloodFill(p.machine, x, std::int16_t{385}, c, -1);
  }
}
