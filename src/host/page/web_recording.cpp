#include "host/page/web_recording.h"

#include "services/record/frame_chooser.h"

extern "C" {
// The page's encoder (web/quolbrin_library.js hands them to web/recorder.js).
void quolbrin_page_record_begin(const std::uint32_t* global);
void quolbrin_page_record_frame(int left, int top, int width, int height, const std::uint8_t* indices, int transparent,
                                const std::uint32_t* local, int delayCs);
}

namespace {

// On the heap once: three screens, reused by every recording.
FrameChooser* chooser = nullptr;
bool recording = false;
// A recording by polls: the frames the observer offers, ended at
// `pollEndMs` of the headless clock.
bool byPolls = false;
std::uint64_t pollEndMs = 0;

bool Begin(void*, const std::uint32_t* global) {
  quolbrin_page_record_begin(global);
  return true;
}

bool Frame(void*, const ChosenFrame& f) {
  quolbrin_page_record_frame(f.left, f.top, f.width, f.height, f.indices, f.transparent ? 1 : 0, f.local,
                             static_cast<int>(f.delayCs));
  return true;
}

// A frame every `every` polls, on the headless machine's clock.
bool PollFrame(void*, const MachineState& state, std::uint64_t polls) {
  const std::uint64_t ms = HeadlessFrameMilliseconds(polls);
  if (recording) ChooseFrame(*chooser, state, BlinkPhaseAt(ms), ms);
  return true;
}

}  // namespace

void StartPageRecording(double speed) {
  if (chooser == nullptr) chooser = new FrameChooser;
  ChoiceSettings settings = ProgramRecording();
  settings.speed = speed > 0 ? speed : 1;
  StartChoosing(*chooser, FrameEncoder{nullptr, Begin, Frame}, settings);
  recording = true;
  byPolls = false;
  pollEndMs = 0;
}

PollFrames StartPagePollRecording(double speed, std::uint64_t interval, std::uint64_t first) {
  StartPageRecording(speed);
  byPolls = true;
  return PollFrames{PollFrame, nullptr, interval, first};
}

bool PageRecordingByPolls() { return recording && byPolls; }

void EndPagePollRecording(const MachineState& state) {
  if (!recording || !byPolls) return;
  const std::uint64_t polls = state.schedule.polls;
  ChooseFrame(*chooser, state, BlinkPhase::Shown, HeadlessFrameMilliseconds(polls));
  pollEndMs = HeadlessFrameMilliseconds(polls);
}

void OfferPageRecordingFrame(const MachineState& state, BlinkPhase blink, double ms) {
  if (recording && !byPolls) ChooseFrame(*chooser, state, blink, static_cast<std::uint64_t>(ms));
}

bool StopPageRecording(double ms) {
  if (!recording) return false;
  recording = false;
  return FinishChoosing(*chooser, byPolls ? pollEndMs : static_cast<std::uint64_t>(ms));
}
