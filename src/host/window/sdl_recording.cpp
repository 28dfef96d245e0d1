/*
 * Starts, feeds and ends the window's GIF recording and keeps the window title in step with the
 * run. Both share recording_: its file pointer is null unless a recording is running, and the
 * title is built from the same fields. A change to what the title says is therefore stored first
 * and followed by showTitle().
 */
#include "host/window/sdl_recording.h"

#include <SDL.h>

#include <cstdio>

#include "host/window/sdl_clock.h"
#include "host/window/sdl_machine.h"
#include "host/window/sdl_picture.h"
#include "host/window/window_view.h"
#include "services/common/file_message.h"
#include "services/common/speed.h"
#include "services/record/streamed_file.h"

std::string WindowTitle(std::uint64_t speed) { return "Quolbrin (speed " + SpeedText(speed) + ")"; }

std::string WindowTitle(std::uint64_t speed, const WindowRecording& recording) {
  std::string title = WindowTitle(speed);
  if (recording.file || recording.settled || !recording.board.empty()) {
    // Takes off the closing parenthesis so that the additions land inside it: "Quolbrin (speed
    // 1000)" becomes "Quolbrin (speed 1000, recording)".
    title.pop_back();
    if (recording.file) title += ", recording";
    if (!recording.board.empty()) title += ", " + recording.board;
    if (recording.settled) title += ", settled: move the window";
    title += ')';
  }
  return title;
}

void SdlMachine::startRecording(std::unique_ptr<GifFile> recording) {
  recording_.file = std::move(recording);
  picture_.presenter.exposed = true;  // the next frame is presented, and recorded, whatever changed
  showTitle();
}

// True also when nothing was being recorded; false only when finishing the file failed, and the
// recording is dropped even then.
bool SdlMachine::stopRecording() {
  if (!recording_.file) return true;
  const bool ok = FinishGifFile(*recording_.file, BlinkMilliseconds(Now()));
  if (ok && recording_.announced) {
    std::fprintf(ProgramLines(), "recorded: %s\n", recording_.file->file.path.c_str());
    std::fflush(ProgramLines());
  }
  // Only now, since the message above still reads the path from the file.
  recording_.file.reset();
  recording_.announced = false;
  showTitle();
  return ok;
}

void SdlMachine::toggleRecording() {
  if (recording_.file) {
    stopRecording();
    return;
  }
  const std::string name = FreeDatedName(".gif");
  std::string error;
  std::unique_ptr<GifFile> recording = StartGifFile(name, error, recording_.choice);
  if (!recording) {
    SayCannot("quolbrin", "create", FileNamed("recording", name), error);
    return;
  }
  std::fprintf(ProgramLines(), "recording: %s\n", name.c_str());
  std::fflush(ProgramLines());
  startRecording(std::move(recording));
  // Startup leaves this false for a recording handed straight to startRecording(), which then ends
  // without a message.
  recording_.announced = true;
}

// A recording that fails is reported by its file and ends here; the run
// goes on.
void SdlMachine::recordFrame(BlinkPhase blink, std::int64_t now) {
  // The file must not be null here.
  if (OfferGifFrame(*recording_.file, state, blink, BlinkMilliseconds(now))) return;
  recording_.file.reset();
  recording_.announced = false;
  showTitle();
}

void SdlMachine::noteSettled() {
  // polled() calls this while the two flags differ, so the copy keeps it from running again at the
  // next poll.
  recording_.settled = observer().settled;
  // The board as the check found it, not as it was at the last look.
  recording_.board = BoardStatus(observer(), ProgramView(*this), state.schedule.polls);
  showTitle();
}

void SdlMachine::noteBoard(std::int64_t now) {
  if (now < recording_.nextBoard) return;
  // Four times a second: often enough to follow, rare enough to cost nothing.
  recording_.nextBoard = now + 250 * kMillisecond;
  std::string board = BoardStatus(observer(), ProgramView(*this), state.schedule.polls);
  // An unchanged text leaves the window system alone.
  if (board == recording_.board) return;
  recording_.board = std::move(board);
  showTitle();
}

void SdlMachine::showTitle() { SDL_SetWindowTitle(window_.window, WindowTitle(speed_, recording_).c_str()); }
