// The window's recording (F9, --record) and what its title says besides
// the speed.
#include <SDL.h>

#include <cstdio>

#include "host/window/sdl_clock.h"
#include "host/window/sdl_machine.h"
#include "host/window/window_view.h"
#include "services/common/file_message.h"

void SdlMachine::startRecording(std::unique_ptr<GifFile> recording) {
  recording_ = std::move(recording);
  exposed_ = true;  // the next frame is presented, and recorded, whatever changed
  showTitle();
}

bool SdlMachine::stopRecording() {
  if (!recording_) return true;
  const bool ok = FinishGifFile(*recording_, BlinkMilliseconds(Now()));
  if (ok && announced_) {
    std::fprintf(ProgramLines(), "recorded: %s\n", recording_->file.path.c_str());
    std::fflush(ProgramLines());
  }
  recording_.reset();
  announced_ = false;
  showTitle();
  return ok;
}

void SdlMachine::toggleRecording() {
  if (recording_) {
    stopRecording();
    return;
  }
  const std::string name = FreeDatedName(".gif");
  std::string error;
  std::unique_ptr<GifFile> recording = StartGifFile(name, error);
  if (!recording) {
    SayCannot("quolbrin", "create", FileNamed("recording", name), error);
    return;
  }
  std::fprintf(ProgramLines(), "recording: %s\n", name.c_str());
  std::fflush(ProgramLines());
  startRecording(std::move(recording));
  announced_ = true;
}

// A recording that fails is reported by its file and ends here; the run
// goes on.
void SdlMachine::recordFrame(BlinkPhase blink, std::int64_t now) {
  if (OfferGifFrame(*recording_, state, blink, BlinkMilliseconds(now))) return;
  recording_.reset();
  announced_ = false;
  showTitle();
}

void SdlMachine::noteSettled() {
  titleSettled_ = observer().settled;
  showTitle();
}

void SdlMachine::showTitle() {
  std::string title = WindowTitle(speed_);
  if (recording_ || titleSettled_) {
    title.pop_back();
    if (recording_) title += ", recording";
    if (titleSettled_) title += ", settled: move the window";
    title += ')';
  }
  SDL_SetWindowTitle(window_, title.c_str());
}
