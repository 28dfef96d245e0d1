/*
 * Carries out, on the program's thread, what the window's thread has queued: typing goes to the
 * machine's script, the rest changes the pace, F9's recording or the saved keys. Results reach the
 * window through the title's changed flag, which the next snapshot reads.
 */
#include <cstdio>

#include "host/window/window_machine.h"
#include "host/window/window_view.h"
#include "services/output/save_keys.h"
#include "services/record/streamed_file.h"
#include "services/text/file_message.h"

void WindowMachine::takeInput() {
  link_.takeInputs(inputs_);
  for (const WindowInput& input : inputs_) {
    switch (input.kind) {
      case WindowInput::Kind::Key: typeKey(input.key); break;
      case WindowInput::Kind::Break: typeBreak(); break;
      case WindowInput::Kind::Pause: typePause(); break;
      case WindowInput::Kind::End: requestEnd(); break;
      case WindowInput::Kind::Speed:
        // Counted even if the speed is the same: two Speed inputs in one batch add 2, the later
        // speed holds, and the next snapshot carries both values.
        ++speedsTaken_;
        setSpeed(input.speed);
        break;
      case WindowInput::Kind::Record: toggleRecording(); break;
      case WindowInput::Kind::SaveKeys: saveKeysSoFar(); break;
    }
  }
  // Once, after the whole batch, so the window's hints reflect its last input.
  tellWindow();
}

void WindowMachine::setSpeed(std::uint64_t speed) {
  speed_ = speed;
  SetPaceSpeed(pace_, speed_);
  lookAgainLater();
  restartPace();
  scheduleNextLook();
  // Without this, a frame that looks as the last one posted is dropped, and the new speed with it.
  title_.changed = true;
}

// F9's own recording: --record's, if any, goes on untouched beside it.
void WindowMachine::toggleRecording() {
  if (recording_.keyed) {
    // The result can go unused: the recording is let go even when finishing fails, so the next F9
    // starts afresh.
    stopKeyedRecording();
    return;
  }
  // --record's file is not there until the run ends: its name is taken too.
  const std::string name = FreeDatedName(".gif", recording_.whole ? recording_.whole->file.path : "");
  std::string error;
  std::unique_ptr<GifFile> recording = StartGifFile(name, error, recording_.choice);
  // `keyed` is still null here, so another F9 tries again.
  if (!recording) {
    SayCannot("quolbrin", "create", FileNamed("recording", name), error);
    return;
  }
  std::fprintf(ProgramLines(), "recording: %s\n", name.c_str());
  std::fflush(ProgramLines());
  recording_.keyed = std::move(recording);
  forceFrame();
}

// Nothing is cleared here: a second F5 writes the earlier keys again, with those since.
void WindowMachine::saveKeysSoFar() {
  const std::string name = FreeDatedName(".keys");
  std::string error;
  if (WriteKeyFile(name, KeyFileText(record()), error)) {
    std::fprintf(ProgramLines(), "%s\n", name.c_str());
    std::fflush(ProgramLines());
  } else {
    SayCannot("quolbrin", "write", FileNamed("keys", name), error);
  }
}
