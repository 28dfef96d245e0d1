#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "screen/compose.h"
#include "screen/machine.h"
#include "services/observe/sink.h"

struct GifFileType;

// The colours a composed screen can hold: the 16 palette entries, then the
// eight text colours, as 0xRRGGBB.
inline constexpr int kGifScreenColours = 24;
// GIF tables are powers of two; the entry after the screen's colours is the
// transparent one.
inline constexpr int kGifTableSize = 32;
inline constexpr int kGifTransparentIndex = kGifScreenColours;
// Browsers stretch shorter delays, so no frame is shown for less than this.
inline constexpr std::uint32_t kGifShortestDelayCs = 2;

struct GifFrame {
  std::vector<std::uint32_t> rgb;  // the composed screen, 0xRRGGBB
  std::uint32_t colours[kGifScreenColours] = {};
  std::uint64_t changes = 0;  // MachineState::changes when it was composed
  BlinkPhase blink = BlinkPhase::Shown;
};

// An animated GIF of the screen, streamed to a sink as it goes. It holds
// three screens whatever the length: the picture the file shows so far, the
// frame whose delay is still growing, and the one being offered. giflib
// keeps its address, so it is neither copied nor moved; going out of scope
// abandons it.
struct GifRecording {
  GifRecording() = default;
  GifRecording(const GifRecording&) = delete;
  GifRecording& operator=(const GifRecording&) = delete;
  ~GifRecording();

  OutputSink sink;
  GifFileType* gif = nullptr;
  bool failed = false;  // a write failed: nothing more is written
  std::string error;    // why, once failed

  GifFrame shown, pending, incoming;
  bool anyShown = false, anyPending = false;
  std::uint32_t global[kGifScreenColours] = {};  // the global colour table
  std::vector<std::uint8_t> indices;             // one frame's rectangle
  std::uint64_t firstMs = 0, pendingMs = 0;
  std::uint64_t writtenCs = 0;  // the delays written so far
  std::uint64_t framesWritten = 0;
};

// Prepares a recording into `sink`; nothing is written before the first
// frame. Allocates the recording's screens once.
void StartGifRecording(GifRecording& rec, OutputSink sink);

// Offers the screen as `state` shows it with text in the blink phase, at `ms`
// (a steady clock, never going back). A screen equal to the last one offered
// only lengthens that frame; one that replaces a frame younger than 2 cs
// takes its place, so at most 50 frames a second are written. Delays are the
// times between frames rounded with the error carried on, so the delays add
// up to the time since the first frame. Returns false once a write failed.
bool RecordGifFrame(GifRecording& rec, const MachineState& state, BlinkPhase blink, std::uint64_t ms);

// Writes the last frame, held until `endMs` (at least 2 cs), and the end of
// the file, then frees giflib's state. Returns false when any write failed;
// `rec.error` says why. The sink is not closed.
bool FinishGifRecording(GifRecording& rec, std::uint64_t endMs);

// Frees giflib's state without writing anything more: for a recording that
// failed or is given up. Safe to call twice and after FinishGifRecording.
void AbandonGifRecording(GifRecording& rec);

// The clock of a headless recording with a frame every `every` polls: the
// polls as milliseconds at the default pace of 1000 a second, stretched when
// `every` is below 20 so that each frame is still shown for 2 cs.
std::uint64_t HeadlessFrameMilliseconds(std::uint64_t polls, std::uint64_t every);
