#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/main_flow.h"
#include "host/common/command_line.h"
#include "host/common/printable.h"
#include "host/native/headless_machine.h"
#include "host/native/key_file.h"
#include "host/native/save_keys.h"
#include "host/native/signals.h"
#include "host/native/standard_descriptors.h"
#include "host/observe/trace_csv.h"
#include "host/record/streamed_file.h"
#include "host/screenshot/screenshot.h"
#include "host/sdl/sdl_machine.h"
#include "host/study/study_main.h"

namespace {

// The files that a run writes as it goes, created before it starts.
struct RunFiles {
  std::unique_ptr<GifFile> recording;  // headless --record
  std::uint64_t recordEvery = 0;
  StreamedFile trace;
  TraceCsv csv;
  bool tracing = false;
};

// A headless recording's frame after `polls` polls, its text in the blink
// phase of the recording's clock.
bool HeadlessFrame(void* user, const MachineState& state, std::uint64_t polls) {
  auto& files = *static_cast<RunFiles*>(user);
  const std::uint64_t ms = HeadlessFrameMilliseconds(polls, files.recordEvery);
  return OfferGifFrame(*files.recording, state, BlinkPhaseAt(ms), ms);
}

// Creates the files that --record and --trace name and attaches them to
// `settings`; false, having said why in one line, when one cannot be
// created.
bool OpenRunFiles(const Options& o, RunFiles& files, MachineSettings& settings, bool headless) {
  std::string error;
  if (o.trace) {
    files.trace.what = "trace";
    if (!OpenStreamedFile(files.trace, *o.trace, true, error)) {
      std::fprintf(stderr, "quolbrin: cannot create the trace '%s': %s\n", Printable(*o.trace).c_str(), error.c_str());
      return false;
    }
    files.csv.sink = StreamedSink(files.trace);
    files.tracing = true;
    WriteTraceHeader(files.csv);
    settings.observe.trace = &files.csv;
  }
  if (o.record) {
    files.recording = StartGifFile(*o.record, error);
    if (!files.recording) {
      std::fprintf(stderr, "quolbrin: cannot create the recording '%s': %s\n", Printable(*o.record).c_str(),
                   error.c_str());
      return false;
    }
    if (headless) {
      files.recordEvery = o.recordEvery;
      settings.observe.frames = PollFrames{HeadlessFrame, &files, o.recordEvery};
    }
  }
  return true;
}

// Completes the trace and the headless recording at the end of the run;
// false when either is not complete (said on stderr).
bool CloseRunFiles(RunFiles& files, const MachineState& state) {
  bool ok = true;
  if (files.recording && files.recordEvery) {
    // The last frame as the screenshot shows it, its blinking text shown.
    const std::uint64_t ms = HeadlessFrameMilliseconds(state.schedule.polls, files.recordEvery);
    OfferGifFrame(*files.recording, state, BlinkPhase::Shown, ms);
    ok = FinishGifFile(*files.recording,
                       HeadlessFrameMilliseconds(state.schedule.polls + files.recordEvery, files.recordEvery)) &&
         ok;
  }
  if (files.tracing) {
    std::string error;
    if (!CloseStreamedFile(files.trace, error)) {
      if (!files.trace.failed)
        std::fprintf(stderr, "quolbrin: cannot write the trace '%s': %s\n", Printable(files.trace.path).c_str(),
                     error.c_str());
      ok = false;
    }
  }
  return ok;
}

// What the options ask for at the end of a run: the screenshot, the stats;
// the exit status.
int ReportRun(const ScriptedMachine& on, const Options& o, const SdlMachine* window, double seconds) {
  int status = 0;
  if (o.screenshot) {
    std::string error;
    if (!WriteScreenshot(on.state, *o.screenshot, error)) {
      std::fprintf(stderr, "quolbrin: cannot write the screenshot '%s': %s\n", Printable(*o.screenshot).c_str(),
                   error.c_str());
      status = 1;
    }
  }
  if (o.saveKeys) {
    std::string error;
    if (!WriteKeyFile(*o.saveKeys, KeyFileText(on.record()), error)) {
      std::fprintf(stderr, "quolbrin: cannot write the keys '%s': %s\n", Printable(*o.saveKeys).c_str(), error.c_str());
      status = 1;
    }
  }
  if (o.stats) {
    const auto polls = static_cast<unsigned long long>(on.state.schedule.polls);
    std::fprintf(stderr, "stats: polls=%llu seconds=%.3f polls_per_second=%.0f", polls, seconds,
                 seconds > 0 ? static_cast<double>(polls) / seconds : 0.0);
    if (window) {
      const auto frames = static_cast<unsigned long long>(window->frames());
      std::fprintf(stderr, " frames=%llu fps=%.1f", frames, seconds > 0 ? static_cast<double>(frames) / seconds : 0.0);
    }
    if (const std::optional<std::uint64_t> settled = on.observer().settledAt)
      std::fprintf(stderr, " settled_at=%llu", static_cast<unsigned long long>(*settled));
    else
      std::fputs(" settled_at=none", stderr);
    std::fputc('\n', stderr);
  }
  return status;
}

// The run under way, for a window whose display is lost in the middle of it.
struct RunUnderWay {
  const Options* options = nullptr;
  std::chrono::steady_clock::time_point start;
  RunFiles* files = nullptr;
  SdlMachine* window = nullptr;
} runUnderWay;

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The display went away with the run: what was asked for at its end is still
// written, from the machine as it stands, and the run fails.
void EndWithoutDisplay(const SdlMachine& window) {
  // The recording and the trace are completed too: std::exit would leave
  // their temporary files behind.
  runUnderWay.window->finishObserving();
  CloseRunFiles(*runUnderWay.files, window.state);
  runUnderWay.window->stopRecording();
  ReportRun(window, *runUnderWay.options, &window, SecondsSince(runUnderWay.start));
  std::exit(1);
}

// Runs the program on `on` and does what the options ask at its end; the
// exit status.
int Run(ScriptedMachine& on, const Options& o, RunFiles& files, SdlMachine* window, const HeadlessMachine* headless) {
  runUnderWay = RunUnderWay{&o, std::chrono::steady_clock::now(), &files, window};
  ProgramEnd::Reason how = ProgramEnd::Reason::Ended;
  Program program(on);
  RunProgram(program, &how);
  on.finishObserving();
  if (headless && headless->waitedOut())
    std::fputs("quolbrin: powered off: the program waits for a key and the script has none left\n", stderr);
  const double seconds = SecondsSince(runUnderWay.start);
  if (how == ProgramEnd::Reason::Break) {
    std::puts("*Break*");
    std::fflush(stdout);
  }
  int status = CloseRunFiles(files, on.state) ? 0 : 1;
  if (window && !window->stopRecording()) status = 1;
  return ReportRun(on, o, window, seconds) != 0 ? 1 : status;
}

// --help and --version succeed only if what they print arrives.
int Printed(const char* text) {
  if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
    std::fputs("quolbrin: write error on standard output\n", stderr);
    return 1;
  }
  return 0;
}

int UsageError(const std::string& error) {
  std::fprintf(stderr, "quolbrin: %s\nTry 'quolbrin --help' for more information.\n", Printable(error).c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything opens a file or a connection, which would otherwise take
  // a closed descriptor and receive the program's own lines.
  OpenClosedStandardDescriptors();
  // A closed pipe shows as a failed write, never as death by SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  // A subcommand with options of its own, which forks this process for
  // its runs: nothing of the run below is set up for it.
  if (argc > 1 && std::string(argv[1]) == "study") return StudyMain(std::vector<std::string>(argv + 2, argv + argc));
  ParsedCommandLine parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (parsed.action) {
    case ParsedCommandLine::Action::UsageError: return UsageError(parsed.error);
    case ParsedCommandLine::Action::Help: return Printed(HelpText(true).c_str());
    case ParsedCommandLine::Action::Version: return Printed((std::string(VersionText()) + "\n").c_str());
    case ParsedCommandLine::Action::Run: break;
  }
  const Options& o = parsed.options;
  MachineSettings settings = MachineSettingsOf(o);
  // Read straight into the settings: --keys is not given with it, and a long
  // script is held once.
  if (o.keysFile) {
    KeyScriptResult script = ReadKeyFile(*o.keysFile);
    if (!script.error.empty()) return UsageError("--keys-file '" + *o.keysFile + "': " + script.error);
    settings.keys = std::move(script.keys);
    if (!o.clock) settings.clock = script.clock;
    if (script.eightColour) settings.sixteenColour = false;
  }
  if (!o.headless)
    if (const OptionRow* headlessOnly = FirstOptionNotFor(parsed, kWindowHost))
      return UsageError("option '" + std::string(headlessOnly->name) + "' is for --headless, not for the window");
  RunFiles files;
  if (!OpenRunFiles(o, files, settings, o.headless)) return 1;
  InstallSignalHandlers();
  if (o.headless) {
    HeadlessMachine headless(std::move(settings));
    return Run(headless, o, files, nullptr, &headless);
  }
  // The window tells when the board has settled, whatever the options.
  settings.observe.checks = true;
  std::string error;
  const std::unique_ptr<SdlMachine> window =
      SdlMachine::Open(WindowSettings{std::move(settings), o.scale, o.fourByThree, o.fullscreen}, error);
  if (!window) {
    std::fprintf(stderr, "quolbrin: cannot open a window: %s; --headless runs without one\n", error.c_str());
    return 1;
  }
  if (files.recording) window->startRecording(std::move(files.recording));
  window->onDisplayLost(EndWithoutDisplay);
  return Run(*window, o, files, window.get(), nullptr);
}
