#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "services/options/command_line.h"
#include "services/pace/speed.h"

// What the window's own rows write; the page, which takes the first three,
// is handed them by the entry point (PageOptions).
struct WindowOptions {
  std::uint64_t speed = kDefaultSpeed;     // polls per second, or kUnlimitedSpeed
  std::optional<std::uint64_t> fastUntil;  // unlimited until these polls, then `speed`
  int scale = 0;                           // 0: chosen to fit the display
  bool fourByThree = false;
  bool fullscreen = false;
};

// The window's own options, --speed, --fast-until, --scale, --aspect and
// --fullscreen, over WindowOptions; the page takes the first three too.
// None is the headless machine's.
std::span<const OptionRow> WindowOptionRows();
