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
#include "host/study/study_main.h"
#include "host/window/sdl_machine.h"
#include "services/common/command_line.h"
#include "services/common/key_file.h"
#include "services/common/printable.h"
#include "services/observe/trace_csv.h"
#include "services/output/same_file.h"
#include "services/output/save_keys.h"
#include "services/output/temporary_names.h"
#include "services/record/streamed_file.h"
#include "services/screenshot/screenshot.h"
#include "services/scripted/headless_machine.h"
#include "services/system/signals.h"
#include "services/system/standard_descriptors.h"

namespace {

// The files that a run writes, every one created before it starts.
struct RunFiles {
  std::unique_ptr<GifFile> recording;  // headless --record
  std::uint64_t recordEvery = 0;
  StreamedFile trace;
  TraceCsv csv;
  bool tracing = false;
  StreamedFile screenshot, keys;  // written at the end of the run
  bool shooting = false, saving = false;
  bool readerGone = false;  // a headless run's streamed output lost its reader
};

// A headless recording's frame after `polls` polls, its text in the blink
// phase of the recording's clock.
bool HeadlessFrame(void* user, const MachineState& state, std::uint64_t polls) {
  auto& files = *static_cast<RunFiles*>(user);
  const std::uint64_t ms = HeadlessFrameMilliseconds(polls, files.recordEvery);
  return OfferGifFrame(*files.recording, state, BlinkPhaseAt(ms), ms);
}

// Begins `path` as `file`; false, having said why in one line, when it
// cannot be created.
bool Open(StreamedFile& file, const char* what, const std::string& path) {
  file.what = what;
  std::string error;
  if (OpenStreamedFile(file, path, error)) return true;
  std::fprintf(stderr, "quolbrin: cannot create the %s '%s': %s\n", what, Printable(path).c_str(), error.c_str());
  return false;
}

// Creates the files that the options name, so that one that cannot be made
// fails before the run instead of after it, and attaches the trace and the
// recording to `settings`; false, having said why in one line, when one
// cannot be created.
bool OpenRunFiles(const Options& o, RunFiles& files, MachineSettings& settings, bool headless) {
  files.shooting = o.screenshot && Open(files.screenshot, "screenshot", *o.screenshot);
  if (o.screenshot && !files.shooting) return false;
  files.saving = o.saveKeys && Open(files.keys, "keys", *o.saveKeys);
  if (o.saveKeys && !files.saving) return false;
  if (o.record) {
    std::string error;
    files.recording = StartGifFile(*o.record, error);
    if (!files.recording) {
      std::fprintf(stderr, "quolbrin: cannot create the recording '%s': %s\n", Printable(*o.record).c_str(),
                   error.c_str());
      return false;
    }
    if (headless) {
      files.recording->file.readerGone = &files.readerGone;
      files.recordEvery = o.recordEvery;
      settings.observe.frames = PollFrames{HeadlessFrame, &files, o.recordEvery};
    }
  }
  // The trace last: it writes its header at once, standard output too.
  if (o.trace) {
    // Headless, a trace on standard output is what the run is followed
    // by: once its reader goes (| head), the run ends rather than go on
    // unseen, maybe for ever.
    if (headless) files.trace.readerGone = &files.readerGone;
    if (!Open(files.trace, "trace", *o.trace)) return false;
    files.csv.sink = StreamedSink(files.trace);
    files.tracing = true;
    WriteTraceHeader(files.csv);
    settings.observe.trace = &files.csv;
  }
  if (headless) settings.observe.endNow = &files.readerGone;
  return true;
}

// `bytes` as the whole of `file`; false, said in one line, when they are
// not all written.
bool WriteWhole(StreamedFile& file, const std::string& bytes) {
  std::string error;
  if (SinkWrite(StreamedSink(file), bytes.data(), bytes.size()) && CloseStreamedFile(file, error)) return true;
  // A failed write has been reported already, and given the file up.
  if (!file.failed)
    std::fprintf(stderr, "quolbrin: cannot write %s: %s\n", StreamedFileName(file).c_str(), error.c_str());
  AbortAtomicOutput(file.out);
  return false;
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
    files.tracing = false;
    std::string error;
    if (!CloseStreamedFile(files.trace, error)) {
      if (!files.trace.failed)
        std::fprintf(stderr, "quolbrin: cannot write %s: %s\n", StreamedFileName(files.trace).c_str(), error.c_str());
      ok = false;
    }
  }
  return ok;
}

// What the options ask for at the end of a run: the screenshot, the keys,
// the stats; the exit status.
int ReportRun(const ScriptedMachine& on, const Options& o, RunFiles& files, const SdlMachine* window, double seconds) {
  int status = 0;
  if (files.shooting) {
    files.shooting = false;
    std::string png;
    if (!EncodeScreenshot(on.state, png)) {
      std::fprintf(stderr, "quolbrin: cannot write %s: the PNG could not be encoded\n",
                   StreamedFileName(files.screenshot).c_str());
      AbortAtomicOutput(files.screenshot.out);
      status = 1;
    } else if (!WriteWhole(files.screenshot, png)) {
      status = 1;
    }
  }
  if (files.saving) {
    files.saving = false;
    if (!WriteWhole(files.keys, KeyFileText(on.record()))) status = 1;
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
    std::fputs(FateStats(KnownFate(on.observer().fate)).c_str(), stderr);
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
  ReportRun(window, *runUnderWay.options, *runUnderWay.files, &window, SecondsSince(runUnderWay.start));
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
    std::fputs("*Break*\n", ProgramLines());
    std::fflush(ProgramLines());
  }
  int status = CloseRunFiles(files, on.state) ? 0 : 1;
  if (window && !window->stopRecording()) status = 1;
  return ReportRun(on, o, files, window, seconds) != 0 ? 1 : status;
}

// --help and --version succeed only if what they print arrives.
int Printed(const char* text) {
  if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
    std::fputs("quolbrin: write error on standard output\n", stderr);
    return 1;
  }
  return 0;
}

// The files the options name: the key file read, the others written.
std::vector<NamedFile> NamedFiles(const Options& o) {
  std::vector<NamedFile> files;
  const std::pair<const char*, const std::optional<std::string>*> named[] = {{"--keys-file", &o.keysFile},
                                                                             {"--save-keys", &o.saveKeys},
                                                                             {"--screenshot", &o.screenshot},
                                                                             {"--record", &o.record},
                                                                             {"--trace", &o.trace}};
  for (const auto& [option, path] : named)
    if (*path) files.push_back({option, **path, std::string(option) != "--keys-file"});
  return files;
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
  // A signal that ends the program takes with it the temporary names of the
  // files it was writing; SIGINT, SIGTERM and SIGHUP end a run or a sweep
  // in order instead.
  RemoveTemporariesOnFatalSignals();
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
  if (const std::string clash = SameFileError(NamedFiles(o)); !clash.empty()) return UsageError(clash);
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
  // Before the files are begun: a signal while they are ends the run in
  // order, at its start.
  InstallSignalHandlers();
  RunFiles files;
  if (!OpenRunFiles(o, files, settings, o.headless)) return 1;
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
