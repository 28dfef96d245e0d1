#pragma once
#include <chrono>
#include <cstdint>
#include <optional>

#include "screen/failure.h"
#include "services/options/command_line.h"
#include "services/run/run_files.h"
#include "services/scripted/scripted_machine.h"

// Runs the program on `on` from power-on to its end and completes what its
// observing found; says "*Break*" on the program's lines when a break ended
// it; how it ended into `how`, if given.
void RunToEnd(ScriptedMachine& on, ProgramEnd::Reason* how = nullptr);

double SecondsSince(std::chrono::steady_clock::time_point start);

// The window's frames: those that showed a change, and all its presents.
struct WindowFrameCounts {
  std::uint64_t changed = 0, presents = 0;
};

// What the options ask for at the end of a run: the screenshot, the keys,
// the --stats line (with the window's frames, if given); 0, or 1 when a file
// is not written whole (said on stderr).
int ReportRun(const ScriptedMachine& on, const Options& o, RunFiles& files, std::optional<WindowFrameCounts> frames,
              double seconds);
