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
  std::string board;                           // BoardStatus, as the title shows it
  std::int64_t nextBoard = 0;                  // when the title is to look at the board again
  ChoiceSettings choice = ProgramRecording();  // F9's: as --record-speed and --record-quiet ask
};

// "Quolbrin (speed 1000)": the title says the speed that PageUp and
// PageDown change.
std::string WindowTitle(std::uint64_t speed);
// The title with what it says besides: "Quolbrin (speed 1000, recording,
// [1, 2], 228,000 polls, 1,271 live, settled: move the window)".
std::string WindowTitle(std::uint64_t speed, const WindowRecording& recording);
