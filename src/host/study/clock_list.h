#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/machine.h"

// The most clocks a study takes, from --clocks or a --clock-list.
inline constexpr std::uint64_t kMostClocks = 1'000'000;

// A --clock-list: one HH:MM:SS[.cc] a line, "\n" or "\r\n" ending each, a
// UTF-8 byte order mark at the start skipped; at least one clock and at most
// kMostClocks, a line at most 64 bytes, the file at most 64 MiB. Appends the clocks to `clocks`;
// false with a one-line `error` that names the line or the limit (and no
// file) when the text is not one.
bool ParseClockList(std::string_view text, std::vector<TimeOfDay>& clocks, std::string& error);

// The same, read from the file at `path` ("-": standard input) a line at a
// time; the error also gives the system's reason when it cannot be read.
bool ReadClockList(const std::string& path, std::vector<TimeOfDay>& clocks, std::string& error);
