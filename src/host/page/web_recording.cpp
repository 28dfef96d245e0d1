#include "host/page/web_recording.h"

#include "services/record/frame_chooser.h"

extern "C" {
// The page's encoder (web/quolbrin_library.js hands them to web/recorder.js);
// `which` is a PageRecording.
// `width` x `height`: the recording's picture, its crop of the screen.
void quolbrin_page_record_begin(int which, const std::uint32_t* global, int width, int height);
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
  RecordingView view;
};

Recording key{PageRecording::Key, nullptr, false, {}};
// The whole run's: its frames as the observer offers them.
Recording run{PageRecording::Run, nullptr, false, {}};

bool Begin(void* user, const std::uint32_t* global) {
  const Recording& r = *static_cast<Recording*>(user);
  quolbrin_page_record_begin(static_cast<int>(r.which), global, ViewWidth(r.view), ViewHeight(r.view));
  return true;
}

bool Frame(void* user, const ChosenFrame& f) {
  quolbrin_page_record_frame(static_cast<int>(static_cast<Recording*>(user)->which), f.left, f.top, f.width, f.height,
                             f.indices, f.transparent ? 1 : 0, f.local, static_cast<int>(f.delayCs));
  return true;
}

void Start(Recording& r, double speed, ScreenCrop crop) {
  if (r.chooser == nullptr) r.chooser = new FrameChooser;
  ChoiceSettings settings = ProgramRecording();
  settings.speed = speed > 0 ? speed : 1;
  settings.view.crop = crop;
  r.view = settings.view;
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

void StartPageRecording(double speed, ScreenCrop crop) { Start(key, speed, crop); }

bool StopPageRecording(double ms) { return Finish(key, static_cast<std::uint64_t>(ms)); }

PollFrames StartPagePollRecording(double speed, std::uint64_t interval, std::uint64_t first, ScreenCrop crop) {
  Start(run, speed, crop);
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
