#pragma once
#include "host/window/window_options.h"
#include "screen/failure.h"
#include "services/options/command_line.h"
#include "services/scripted/scripted_machine.h"

class SdlFront;
class WindowLink;
class WindowMachine;

// quolbrin without --headless: the program in a window with `settings`
// (RunSettings), the files that the options name created before it and
// completed after it, even when the display goes away in the middle; the
// exit status.
int RunWindow(const Options& o, const WindowOptions& own, MachineSettings settings);

// Runs the program on `machine` to its end (RunToEnd) on a thread of its
// own, while `front` serves on this one; the last screen is handed over
// before the end. A failure on the program's thread is thrown again here,
// once it has ended. How the program ended goes into `how`, if given.
void RunBeside(SdlFront& front, WindowMachine& machine, WindowLink& link, ProgramEnd::Reason* how = nullptr);
