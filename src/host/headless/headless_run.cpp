/*
 * Runs the program once without a window, between creating its output files and completing them,
 * and folds the failures into an exit status of 0 or 1.
 */
#include "host/headless/headless_run.h"

#include <chrono>
#include <cstdio>
#include <utility>

#include "services/run/run_end.h"
#include "services/run/run_files.h"
#include "services/scripted/headless_machine.h"
#include "services/system/signals.h"

int RunHeadless(const Options& o, const HeadlessOptions& own, MachineSettings settings) {
  // Before the files are begun: a signal while they are ends the run in
  // order, at its start.
  InstallSignalHandlers();
  RunFiles files;
  // Takes the settings before they are moved into the machine.
  if (!OpenRunFiles(o, files, settings, PollRecording{own.recordEvery, own.recordFrom})) return 1;
  HeadlessMachine headless(std::move(settings));
  const auto start = std::chrono::steady_clock::now();
  RunToEnd(headless);
  if (headless.waitedOut())
    std::fputs("quolbrin: powered off: the program waits for a key and the script has none left\n", stderr);
  const double seconds = SecondsSince(start);
  const int status = CloseRunFiles(files, headless.state) ? 0 : 1;
  // Reports even after a failed close; either failure gives 1.
  return ReportRun(headless, o, files, std::nullopt, seconds) != 0 ? 1 : status;
}
