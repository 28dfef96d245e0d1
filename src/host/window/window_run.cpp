#include "host/window/window_run.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "host/window/sdl_front.h"
#include "host/window/window_machine.h"
#include "services/run/run_end.h"
#include "services/run/run_files.h"
#include "services/system/signals.h"

namespace {

// The run under way, for a window whose display is lost in the middle of it.
struct RunUnderWay {
  const Options* options = nullptr;
  std::chrono::steady_clock::time_point start;
  RunFiles* files = nullptr;
  WindowLink* link = nullptr;
  WindowMachine* machine = nullptr;
  std::thread::id windowThread;
} runUnderWay;

// The display went away with the run: what was asked for at its end is still
// written, from the machine as it stands, and the run fails. From the
// window's thread the program's is stopped first; on the program's own
// thread (from its wake of the window) it stands still already.
void EndWithoutDisplay(const SdlFront& front) {
  if (std::this_thread::get_id() == runUnderWay.windowThread) runUnderWay.link->halt();
  WindowMachine& machine = *runUnderWay.machine;
  // The recording and the trace are completed too: leaving the process
  // without would leave their temporary files behind.
  machine.finishObserving();
  CloseRunFiles(*runUnderWay.files, machine.state);
  machine.stopRecording();
  ReportRun(machine, *runUnderWay.options, *runUnderWay.files, WindowFrameCounts{front.frames(), front.presents()},
            SecondsSince(runUnderWay.start));
  std::fflush(nullptr);
  // Not std::exit: the other thread may be inside SDL, whose state static
  // destructors would pull away.
  std::_Exit(1);
}

// The signals that end or break the run reach the program's thread only,
// which delivers them at its visits; the window's thread is not interrupted.
void BlockRunSignals(int how) {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal);
  pthread_sigmask(how, &set, nullptr);
}

// The run's exit status, for a signal that comes once it is written.
volatile std::sig_atomic_t writtenStatus = 0;

void EndWritten(int) { _exit(writtenStatus); }

// The run is over and all it writes is written; what is left is the
// window's teardown, which waits on the window system and may wait for
// ever on one that misbehaves. A signal that ends the run ends the process
// from here, at once and with the run's status.
void EndOnSignalFromHere(int status) {
  writtenStatus = status;
  std::fflush(nullptr);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) CatchUnlessIgnored(signal, EndWritten);
  BlockRunSignals(SIG_UNBLOCK);
}

}  // namespace

void RunBeside(SdlFront& front, WindowMachine& machine, WindowLink& link, ProgramEnd::Reason* how) {
  // The program's waits end at a signal, which it delivers at once.
  WakeOnSignal(link.wakeFd());
  // However the program ends on its thread, the end reaches this one.
  std::exception_ptr failure;
  std::thread program([&] {
    BlockRunSignals(SIG_UNBLOCK);
    try {
      RunToEnd(machine, how);
      machine.snapshotNow();
    } catch (...) {
      failure = std::current_exception();
    }
    link.ended();
  });
  front.serve();
  program.join();
  WakeOnSignal(-1);
  if (failure) std::rethrow_exception(failure);
}

int RunWindow(const Options& o, const WindowOptions& own, MachineSettings settings) {
  // Before the files are begun: a signal while they are ends the run in
  // order, at its start.
  InstallSignalHandlers();
  BlockRunSignals(SIG_BLOCK);
  RunFiles files;
  if (!OpenRunFiles(o, files, settings, std::nullopt)) return 1;
  settings.speed = own.speed;
  settings.fastUntil = own.fastUntil;
  // The window tells when the board has settled, whatever the options.
  settings.observe.checks = true;
  const bool sixteenColour = settings.sixteenColour;
  WindowLink link;
  WindowMachine machine(std::move(settings), link);
  std::string error;
  const std::unique_ptr<SdlFront> front = SdlFront::Open(
      FrontSettings{own.scale, own.fourByThree, own.fullscreen, sixteenColour, machine.speed(), o.screenshotCrop}, link,
      error);
  if (!front) {
    std::fprintf(stderr, "quolbrin: cannot open a window: %s; --headless runs without one\n", error.c_str());
    return 1;
  }
  machine.startFrames(front->refreshRate());
  machine.chooseRecordingFrames(RecordingChoice(o));
  if (files.recording) machine.startRecording(std::move(files.recording));
  front->onDisplayLost(EndWithoutDisplay);
  runUnderWay = RunUnderWay{&o, std::chrono::steady_clock::now(), &files, &link, &machine, std::this_thread::get_id()};

  RunBeside(*front, machine, link);

  const double seconds = SecondsSince(runUnderWay.start);
  int status = CloseRunFiles(files, machine.state) ? 0 : 1;
  if (!machine.stopRecording()) status = 1;
  if (ReportRun(machine, o, files, WindowFrameCounts{front->frames(), front->presents()}, seconds) != 0) status = 1;
  EndOnSignalFromHere(status);
  return status;
}
