#include "host/window/window_run.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "host/window/sdl_machine.h"
#include "services/run/run_end.h"
#include "services/run/run_files.h"
#include "services/system/signals.h"

namespace {

// The run under way, for a window whose display is lost in the middle of it.
struct RunUnderWay {
  const Options* options = nullptr;
  std::chrono::steady_clock::time_point start;
  RunFiles* files = nullptr;
  SdlMachine* window = nullptr;
} runUnderWay;

// The display went away with the run: what was asked for at its end is still
// written, from the machine as it stands, and the run fails.
void EndWithoutDisplay(const SdlMachine& window) {
  // The recording and the trace are completed too: std::exit would leave
  // their temporary files behind.
  runUnderWay.window->finishObserving();
  CloseRunFiles(*runUnderWay.files, window.state);
  runUnderWay.window->stopRecording();
  ReportRun(window, *runUnderWay.options, *runUnderWay.files, window.frames(), SecondsSince(runUnderWay.start));
  std::exit(1);
}

}  // namespace

int RunWindow(const Options& o, MachineSettings settings) {
  // Before the files are begun: a signal while they are ends the run in
  // order, at its start.
  InstallSignalHandlers();
  RunFiles files;
  if (!OpenRunFiles(o, files, settings, false)) return 1;
  // The window tells when the board has settled, whatever the options.
  settings.observe.checks = true;
  std::string error;
  const std::unique_ptr<SdlMachine> window =
      SdlMachine::Open(WindowSettings{std::move(settings), o.scale, o.fourByThree, o.fullscreen}, error);
  if (!window) {
    std::fprintf(stderr, "quolbrin: cannot open a window: %s; --headless runs without one\n", error.c_str());
    return 1;
  }
  window->chooseRecordingFrames(RecordingChoice(o));
  if (files.recording) window->startRecording(std::move(files.recording));
  window->onDisplayLost(EndWithoutDisplay);
  runUnderWay = RunUnderWay{&o, std::chrono::steady_clock::now(), &files, window.get()};
  RunToEnd(*window);
  const double seconds = SecondsSince(runUnderWay.start);
  int status = CloseRunFiles(files, window->state) ? 0 : 1;
  if (!window->stopRecording()) status = 1;
  return ReportRun(*window, o, files, window->frames(), seconds) != 0 ? 1 : status;
}
