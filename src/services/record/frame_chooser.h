#pragma once
#include <cstdint>
#include <vector>

#include "screen/compose.h"
#include "screen/machine.h"
#include "services/view/recording_view.h"

// The colours a composed screen can hold: the 16 palette entries, then the
// eight text colours, as 0xRRGGBB.
inline constexpr int kGifScreenColours = 24;
// GIF tables are powers of two; the entry after the screen's colours is the
// transparent one.
inline constexpr int kGifTableSize = 32;
inline constexpr int kGifTransparentIndex = kGifScreenColours;
// Browsers stretch shorter delays, so no frame is shown for less than this.
inline constexpr std::uint32_t kGifShortestDelayCs = 2;
// GIF delays are 16-bit: a longer hold goes on in frames that change nothing.
inline constexpr std::uint32_t kGifLongestDelayCs = 65535;
// What a recording the program writes adds to its last frame, so that a
// loop pauses on the end before it starts again.
inline constexpr std::uint64_t kGifLastHoldCs = 200;
// A recording's opening frame shown for less than this gives way to the
// next, so that a loop does not start with a flash of the title.
inline constexpr std::uint64_t kGifOpeningCs = 20;

// One frame as the file must hold it, whatever writes the file: the
// rectangle of the recording's picture (its crop, scaled) that changed, `indices` row by row into the
// colour table, the unchanged pixels transparent.
struct ChosenFrame {
  int left = 0, top = 0, width = 0, height = 0;
  const std::uint8_t* indices = nullptr;  // width * height of them
  bool transparent = false;               // kGifTransparentIndex marks unchanged pixels
  const std::uint32_t* local = nullptr;   // kGifScreenColours colours, or null: the global table
  std::uint32_t delayCs = 0;              // at least kGifShortestDelayCs, at most 65535
};

// What writes the frames: `begin` at the first frame offered, with the
// global table (its colours), then `frame` for each. False: a write failed, nothing
// more is offered.
struct FrameEncoder {
  void* user = nullptr;
  bool (*begin)(void* user, const std::uint32_t* global) = nullptr;
  bool (*frame)(void* user, const ChosenFrame& frame) = nullptr;
};

// How the clock maps to playback: `speed` times as fast as the run; no
// frame held longer than `quietCs` (0: as long as it lasted); the opening
// frame dropped when shorter than `openingCs`; `lastHoldCs` added to the
// last frame; the frames show `view` of the screen.
struct ChoiceSettings {
  double speed = 1;
  RecordingView view;
  std::uint64_t quietCs = 0;
  std::uint64_t openingCs = 0;
  std::uint64_t lastHoldCs = 0;
};

// A recording as the program writes it: the run's pace, no title flash at
// the start of a loop, the end held before the loop starts again.
inline ChoiceSettings ProgramRecording() {
  ChoiceSettings s;
  s.openingCs = kGifOpeningCs;
  s.lastHoldCs = kGifLastHoldCs;
  return s;
}

struct ChoiceScreen {
  std::vector<std::uint32_t> rgb;  // the composed screen's crop, 0xRRGGBB
  std::uint32_t colours[kGifScreenColours] = {};
  std::uint64_t changes = 0;  // MachineState::changes when it was composed
  BlinkPhase blink = BlinkPhase::Shown;
};

// Chooses the frames of an animated GIF of the screen, for every host: it
// holds three screens whatever the length (their crop, unscaled) (the picture written so far, the
// frame whose delay is still growing, the one being offered) and one
// rectangle of indices. A screen equal to the last one offered lengthens
// that frame; one replacing a frame that would be shown under 2 cs takes its
// place. Delays are the playback times between frames rounded with the
// error carried on, so they add up to the playback time since the first.
struct FrameChooser {
  FrameEncoder encoder;
  ChoiceSettings settings;
  ChoiceScreen shown, pending, incoming;
  std::vector<std::uint32_t> composed;  // the whole screen, cropped into incoming
  int width = kScreenWidth;             // the crop's
  std::vector<std::uint8_t> scaled;     // the rectangle's indices at the view's scale
  bool anyShown = false, anyPending = false, openingGone = false;
  std::uint32_t global[kGifScreenColours] = {};
  std::vector<std::uint8_t> indices;
  std::uint64_t firstMs = 0;
  std::uint64_t writtenCs = 0;  // the delays handed on so far
  std::uint64_t cutCs = 0;      // the playback time that quiet stretches lost
  std::uint64_t framesWritten = 0;
};

// Prepares `c` for a new recording; allocates its screens once.
void StartChoosing(FrameChooser& c, FrameEncoder encoder, ChoiceSettings settings = {});

// Offers the screen as `state` shows it with text in the blink phase, at `ms`
// of the run (a steady clock, never going back). False once the encoder failed.
bool ChooseFrame(FrameChooser& c, const MachineState& state, BlinkPhase blink, std::uint64_t ms);

// Hands on the last frame, held until `endMs` and then settings.lastHoldCs
// more, at least 2 cs in all. False when it holds no frame or the encoder failed.
bool FinishChoosing(FrameChooser& c, std::uint64_t endMs);

// The clock of a headless recording: its polls as milliseconds at the
// default pace of 1000 a second, whatever the frame interval.
inline constexpr std::uint64_t HeadlessFrameMilliseconds(std::uint64_t polls) { return polls; }
