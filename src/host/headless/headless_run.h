#pragma once
#include "host/headless/headless_options.h"
#include "services/options/command_line.h"
#include "services/scripted/scripted_machine.h"

// quolbrin --headless: the program on the headless machine with `settings`
// (RunSettings), the files that the options name created before it and
// completed after it; the exit status.
int RunHeadless(const Options& o, const HeadlessOptions& own, MachineSettings settings);
