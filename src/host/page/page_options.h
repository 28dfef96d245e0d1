#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "services/options/command_line.h"
#include "services/pace/speed.h"

// What the page reads beyond the shared options: its own --view, the
// window's --speed, --fast-until and --scale and the headless front end's
// --record-every and --record-from, which it takes too. Their rows write those front ends'
// structs, which the page does not include; the entry point, which reads
// every front end's, hands the page its copy.
// What the page shows: the board's crop or the whole screen; Auto as the
// screen's shape and pointer suit.
enum class PageView { Auto = 0, Board = 1, Screen = 2 };

struct PageOptions {
  std::uint64_t speed = kDefaultSpeed;
  std::optional<std::uint64_t> fastUntil;
  int scale = 0;
  std::uint64_t recordEvery = 40;
  std::uint64_t recordFrom = 0;
  PageView view = PageView::Auto;  // --view, the page's own row
};

// The page's own rows (--view), over PageOptions.
std::span<const OptionRow> PageOptionRows();

struct PageCommandLine {
  ParsedCommandLine parsed;  // with the one table of every front end's rows
  PageOptions page;
};

// The query's arguments read as the command line.
using PageParse = PageCommandLine (*)(const std::vector<std::string>& arguments);
