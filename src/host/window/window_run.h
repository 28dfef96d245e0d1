#pragma once
#include "services/common/command_line.h"
#include "services/scripted/scripted_machine.h"

// quolbrin without --headless: the program in a window with `settings`
// (RunSettings), the files that the options name created before it and
// completed after it, even when the display goes away in the middle; the
// exit status.
int RunWindow(const Options& o, MachineSettings settings);
