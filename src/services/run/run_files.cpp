#include "services/run/run_files.h"

#include <string>

#include "services/options/recording_limits.h"
#include "services/text/file_message.h"

// The options' bound on --record-every is one GIF delay at the headless pace.
static_assert(kLongestFramePolls == HeadlessFrameMilliseconds(kGifLongestDelayCs) * 10);

namespace {

// A headless recording's frame after `polls` polls, its text in the blink
// phase of the recording's clock.
bool HeadlessFrame(void* user, const MachineState& state, std::uint64_t polls) {
  auto& files = *static_cast<RunFiles*>(user);
  const std::uint64_t ms = HeadlessFrameMilliseconds(polls);
  return OfferGifFrame(*files.recording, state, BlinkPhaseAt(ms), ms);
}

// Begins `path` as `file`; false, having said why in one line, when it
// cannot be created.
bool Open(StreamedFile& file, const char* what, const std::string& path) {
  file.what = what;
  std::string error;
  if (OpenStreamedFile(file, path, error)) return true;
  SayCannot("quolbrin", "create", FileNamed(what, path), error);
  return false;
}

}  // namespace

ChoiceSettings RecordingChoice(const Options& o) {
  ChoiceSettings s = ProgramRecording();
  s.speed = o.recordSpeed;
  s.quietCs = o.recordQuietCs;
  s.view.crop = o.recordCrop;
  s.view.scale = o.recordScale != 0 ? o.recordScale : 1;
  return s;
}

bool OpenRunFiles(const Options& o, RunFiles& files, MachineSettings& settings, std::optional<PollRecording> headless) {
  files.shooting = o.screenshot && Open(files.screenshot, "screenshot", *o.screenshot);
  if (o.screenshot && !files.shooting) return false;
  files.saving = o.saveKeys && Open(files.keys, "keys", *o.saveKeys);
  if (o.saveKeys && !files.saving) return false;
  if (o.record) {
    std::string error;
    files.recording = StartGifFile(*o.record, error, RecordingChoice(o));
    if (!files.recording) {
      SayCannot("quolbrin", "create", FileNamed("recording", *o.record), error);
      return false;
    }
    if (headless) {
      files.recording->file.readerGone = &files.readerGone;
      files.recordEvery = headless->every;
      settings.observe.frames = PollFrames{HeadlessFrame, &files, headless->every, headless->from};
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

bool CloseRunFiles(RunFiles& files, const MachineState& state) {
  bool ok = true;
  if (files.recording && files.recordEvery) {
    // The last frame as the screenshot shows it, its blinking text shown.
    const std::uint64_t ms = HeadlessFrameMilliseconds(state.schedule.polls);
    OfferGifFrame(*files.recording, state, BlinkPhase::Shown, ms);
    // It plays until the run's end, not an interval past it.
    ok = FinishGifFile(*files.recording, ms) && ok;
  }
  if (files.tracing) {
    files.tracing = false;
    std::string error;
    if (!CloseStreamedFile(files.trace, error)) {
      if (!files.trace.failed) SayCannot("quolbrin", "write", StreamedFileName(files.trace), error);
      ok = false;
    }
  }
  return ok;
}
