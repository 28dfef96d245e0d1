#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "screen/machine.h"

// The values that the command line, the page's query and the files we read
// write alike, read one way for all of them.

// A whole number in decimal digits only, up to 2^64 - 1: no sign, no
// spaces, nothing after it.
std::optional<std::uint64_t> ParseCount(const std::string& text);

// "HH:MM:SS" or "HH:MM:SS.cc".
std::optional<TimeOfDay> ParseClock(const std::string& text);
