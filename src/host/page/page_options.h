#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/options/command_line.h"
#include "services/pace/speed.h"

// What the page reads beyond the shared options: the window's --speed,
// --fast-until and --scale and the headless front end's --record-every and
// --record-from, which it takes too. Their rows write those front ends'
// structs, which the page does not include; the entry point, which reads
// every front end's, hands the page its copy.
struct PageOptions {
  std::uint64_t speed = kDefaultSpeed;
  std::optional<std::uint64_t> fastUntil;
  int scale = 0;
  std::uint64_t recordEvery = 40;
  std::uint64_t recordFrom = 0;
};

struct PageCommandLine {
  ParsedCommandLine parsed;  // with the one table of every front end's rows
  PageOptions page;
};

// The query's arguments read as the command line.
using PageParse = PageCommandLine (*)(const std::vector<std::string>& arguments);
