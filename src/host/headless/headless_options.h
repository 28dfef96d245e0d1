#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "services/options/command_line.h"

// What the headless front end's own rows write; the page, which records by
// polls too, is handed the recording's two by the entry point (PageOptions).
struct HeadlessOptions {
  bool chosen = false;             // --headless: this front end runs
  std::uint64_t recordEvery = 40;  // a frame of --record every this many polls
  std::uint64_t recordFrom = 0;    // the first frame at this poll
};

// The headless front end's own options, over HeadlessOptions: --headless,
// which chooses it, and --record-every and --record-from, listed after
// --record.
std::span<const OptionRow> HeadlessOptionRows();

// What is wrong with the recording's options as a whole, or "": each frame
// within one GIF delay, and, headless, a recording for them to shape (the
// window keeps them for F9, the page's query for its own recordings).
std::string RecordingOptionsError(const ParsedCommandLine& parsed, const HeadlessOptions& headless);
