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

bool Begin(void*, const std::uint32_t* global) {
  quolbrin_page_record_begin(global);
  return true;
}

bool Frame(void*, const ChosenFrame& f) {
  quolbrin_page_record_frame(f.left, f.top, f.width, f.height, f.indices, f.transparent ? 1 : 0, f.local,
                             static_cast<int>(f.delayCs));
  return true;
}

}  // namespace

void OfferPageRecordingFrame(const MachineState& state, BlinkPhase blink, double ms) {
  if (recording) ChooseFrame(*chooser, state, blink, static_cast<std::uint64_t>(ms));
}

void StartPageRecording(double speed) {
  if (chooser == nullptr) chooser = new FrameChooser;
  ChoiceSettings settings = ProgramRecording();
  settings.speed = speed > 0 ? speed : 1;
  StartChoosing(*chooser, FrameEncoder{nullptr, Begin, Frame}, settings);
  recording = true;
}

bool StopPageRecording(double ms) {
  if (!recording) return false;
  recording = false;
  return FinishChoosing(*chooser, static_cast<std::uint64_t>(ms));
}
