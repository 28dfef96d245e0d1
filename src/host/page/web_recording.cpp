#include "host/page/web_recording.h"

#include "services/record/frame_chooser.h"

extern "C" {
// The page's encoder (web/quolbrin_library.js hands them to web/recorder.js);
// `which` is a PageRecording, `format` a RecordingFormat, and the pictures
// are `width` x `height`. Begin answers 0 when the page cannot encode it.
int quolbrin_page_record_begin(int which, const std::uint32_t* global, int format, int width, int height);
void quolbrin_page_record_frame(int which, int left, int top, int width, int height, const std::uint8_t* indices,
                                int transparent, const std::uint32_t* local, int delayCs);
}

namespace {

struct Recording {
  PageRecording which = PageRecording::Key;
  // On the heap once, at the first recording: three screens, reused by
  // every recording after it.
  FrameChooser* chooser = nullptr;
  bool on = false;
  RecordingFormat format = RecordingFormat::Gif;
  RecordingView view;
};

Recording key{PageRecording::Key, nullptr, false, RecordingFormat::Gif, {}};
// The whole run's: its frames as the observer offers them.
Recording run{PageRecording::Run, nullptr, false, RecordingFormat::Gif, {}};

bool Begin(void* user, const std::uint32_t* global) {
  const Recording& r = *static_cast<Recording*>(user);
  return quolbrin_page_record_begin(static_cast<int>(r.which), global, static_cast<int>(r.format), ViewWidth(r.view),
                                    ViewHeight(r.view)) != 0;
}

bool Frame(void* user, const ChosenFrame& f) {
  quolbrin_page_record_frame(static_cast<int>(static_cast<Recording*>(user)->which), f.left, f.top, f.width, f.height,
                             f.indices, f.transparent ? 1 : 0, f.local, static_cast<int>(f.delayCs));
  return true;
}

void Start(Recording& r, double speed, RecordingFormat format, RecordingView view) {
  if (r.chooser == nullptr) r.chooser = new FrameChooser;
  if (view.scale == 0) view.scale = DefaultRecordScale(format);
  r.format = format;
  r.view = view;
  ChoiceSettings settings = ProgramRecording();
  settings.speed = speed > 0 ? speed : 1;
  settings.view = view;
  StartChoosing(*r.chooser, FrameEncoder{&r, Begin, Frame}, settings);
  r.on = true;
}

bool Finish(Recording& r, std::uint64_t endMs) {
  if (!r.on) return false;
  r.on = false;
  return FinishChoosing(*r.chooser, endMs);
}

// A frame every `every` polls, on the headless machine's clock.
bool PollFrame(void*, const MachineState& state, std::uint64_t polls) {
  const std::uint64_t ms = HeadlessFrameMilliseconds(polls);
  if (run.on) ChooseFrame(*run.chooser, state, BlinkPhaseAt(ms), ms);
  return true;
}

}  // namespace

void StartPageRecording(double speed, RecordingFormat format, RecordingView view) { Start(key, speed, format, view); }

bool StopPageRecording(double ms) { return Finish(key, static_cast<std::uint64_t>(ms)); }

PollFrames StartPagePollRecording(double speed, std::uint64_t interval, std::uint64_t first, RecordingFormat format,
                                  RecordingView view) {
  Start(run, speed, format, view);
  return PollFrames{PollFrame, nullptr, interval, first};
}

void EndPagePollRecording(const MachineState& state) {
  if (!run.on) return;
  const std::uint64_t polls = state.schedule.polls;
  ChooseFrame(*run.chooser, state, BlinkPhase::Shown, HeadlessFrameMilliseconds(polls));
  Finish(run, HeadlessFrameMilliseconds(polls));
}

void OfferPageRecordingFrame(const MachineState& state, BlinkPhase blink, double ms) {
  if (key.on) ChooseFrame(*key.chooser, state, blink, static_cast<std::uint64_t>(ms));
}
