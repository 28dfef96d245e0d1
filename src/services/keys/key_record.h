#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "screen/machine.h"
#include "services/keys/key_script.h"

// What a run's program saw, as a key file and a page's link keep it: the
// clock it read, the keys that reached it (each with the count of polls made
// when it was typed), when its power went off at a poll limit the polls it
// answered, and whether the machine had 16 colours.
struct KeyRecord {
  std::optional<TimeOfDay> clock;
  const ScriptKey* keys = nullptr;
  std::size_t count = 0;
  std::optional<std::uint64_t> poweredOffAt;
  bool sixteenColour = true;
};

// "HH:MM:SS.cc", as ParseClock reads it back.
std::string ClockText(const TimeOfDay& clock);

// The record as a --keys script, normalised: the counts only where they
// change ("@N" before the first key typed after N polls, none for 0), every
// key by KeyToken, and "@N,off" for a power-off. Reading it back gives the
// same keys, and writing those again the same text.
std::string KeyScriptText(const KeyRecord& record);

// The record as a --keys-file file, normalised as KeyScriptText: two comment
// lines, the "clock" line when the clock is known, "eight-colour" for a
// machine without 16 colours, then one line for each count of polls that
// keys were typed at, each line ending in '\n'; a count of more than 1000
// keys goes on, 1000 a line, in the lines after its own.
std::string KeyFileText(const KeyRecord& record);
