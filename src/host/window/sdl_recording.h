#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "services/record/streamed_file.h"

// The window's recording (F9, --record) and what the title says of the run.
struct WindowRecording {
  std::unique_ptr<GifFile> file;
  bool announced = false;                      // F9's: its name is said when it starts and ends
  bool settled = false;                        // the title says the board has settled
  ChoiceSettings choice = ProgramRecording();  // F9's: as --record-speed and --record-quiet ask
};

// "Quolbrin (speed 1000)": the title says the speed that PageUp and
// PageDown change.
std::string WindowTitle(std::uint64_t speed);
// The title with what it says besides: "Quolbrin (speed 1000, recording,
// settled: move the window)".
std::string WindowTitle(std::uint64_t speed, const WindowRecording& recording);
