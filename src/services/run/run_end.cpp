/*
 * Runs a scripted machine's program to its end, then writes what is due after it: the screenshot,
 * the typed keys and the stats line. RunToEnd drives the program and completes its observing;
 * ReportRun then reads the machine's final state, record and observer, so it belongs after the
 * run. Both files go through WriteWhole, which either closes a file complete or gives it up.
 */
#include "services/run/run_end.h"

#include <cstdio>
#include <string>

#include "app/main_flow.h"
#include "services/keys/key_record.h"
#include "services/screenshot/screenshot.h"
#include "services/text/file_message.h"

namespace {

// `bytes` as the whole of `file`; false, said in one line, when they are
// not all written.
bool WriteWhole(StreamedFile& file, const std::string& bytes) {
  // Filled by the close alone: when the write fails, the close is skipped and this stays empty.
  std::string error;
  if (SinkWrite(StreamedSink(file), bytes.data(), bytes.size()) && CloseStreamedFile(file, error)) return true;
  // A failed write has been reported already, and given the file up.
  if (!file.failed) SayCannot("quolbrin", "write", StreamedFileName(file), error);
  AbortAtomicOutput(file.out);
  return false;
}

}  // namespace

void RunToEnd(ScriptedMachine& on, ProgramEnd::Reason* how) {
  ProgramEnd::Reason reason = ProgramEnd::Reason::Ended;
  // Alive while the observing completes, which reads the program's view.
  Program program(on);
  // `reason` keeps its initial Ended unless the run stores another one.
  RunObserved(on, program, &reason);
  on.finishObserving();
  if (how) *how = reason;
  if (reason == ProgramEnd::Reason::Break) {
    std::fputs("*Break*\n", ProgramLines());
    std::fflush(ProgramLines());
  }
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int ReportRun(const ScriptedMachine& on, const Options& o, RunFiles& files, std::optional<WindowFrameCounts> frames,
              double seconds) {
  int status = 0;
  if (files.shooting) {
    // Cleared before the write, as `saving` is below, so that a second call does not write to a
    // file already finished with.
    files.shooting = false;
    std::string png;
    if (!EncodeScreenshot(on.state, png, o.screenshotCrop)) {
      SayCannot("quolbrin", "write", StreamedFileName(files.screenshot), "the PNG could not be encoded");
      AbortAtomicOutput(files.screenshot.out);
      // A failure is only noted here: the keys are still written and the stats still printed.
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
    // 5000 polls in 2.5 seconds print as 2000; a run of zero seconds prints 0 instead of dividing
    // by it.
    std::fprintf(stderr, "stats: polls=%llu seconds=%.3f polls_per_second=%.0f", polls, seconds,
                 seconds > 0 ? static_cast<double>(polls) / seconds : 0.0);
    if (frames) {
      const auto shown = static_cast<unsigned long long>(frames->changed);
      // The rate counts frames that showed a change, not presents: 120 of them in 4 seconds give
      // 30.0, however many presents there were.
      std::fprintf(stderr, " frames=%llu fps=%.1f presents=%llu", shown,
                   seconds > 0 ? static_cast<double>(shown) / seconds : 0.0,
                   static_cast<unsigned long long>(frames->presents));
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
