#pragma once
#include <cstdint>

#include "app/program.h"
#include "screen/keyboard.h"

// Polls the keyboard once without waiting and acts on at most one key: the
// arrows move or resize the window [ruleLow, ruleHigh] within 1..6 and
// redraw the legend, Esc opens the quit prompt. Inline: nearly every poll
// finds no key.
void HandleKey(Program& p, KeyString key, std::int16_t& ruleHigh, std::int16_t& ruleLow);
inline void HandleKeys(Program& p, std::int16_t& ruleHigh, std::int16_t& ruleLow) {
  const KeyString key = PollKey(p.machine);
  if (!key.empty()) HandleKey(p, key, ruleHigh, ruleLow);
}

// Redraws the six legend discs: disc i lit in colour i inside the window,
// dark in colour 0 outside it.
void ShowRuleLegend(Program& p, const std::int16_t& ruleHigh, const std::int16_t& ruleLow);
