#pragma once
#include <cstdint>
#include <string>

#include "services/observe/sink.h"
#include "services/record/frame_chooser.h"

struct GifFileType;

// An animated GIF of the screen, streamed to a sink as it goes: the frames
// the shared FrameChooser picks, written by giflib. giflib keeps its
// address, so it is neither copied nor moved; going out of scope abandons it.
struct GifRecording {
  GifRecording() = default;
  GifRecording(const GifRecording&) = delete;
  GifRecording& operator=(const GifRecording&) = delete;
  ~GifRecording();

  OutputSink sink;
  GifFileType* gif = nullptr;
  bool failed = false;  // a write failed: nothing more is written
  std::string error;    // why, once failed
  FrameChooser chooser;
};

// Prepares a recording into `sink`; nothing is written before the first
// frame is chosen. Allocates the recording's screens once.
void StartGifRecording(GifRecording& rec, OutputSink sink, ChoiceSettings settings = {});

// Offers the screen at `ms` (ChooseFrame). Returns false once a write failed.
bool RecordGifFrame(GifRecording& rec, const MachineState& state, BlinkPhase blink, std::uint64_t ms);

// Writes the last frame, held until `endMs` (FinishChoosing), and the end of
// the file, then frees giflib's state. Returns false when any write failed;
// `rec.error` says why. The sink is not closed.
bool FinishGifRecording(GifRecording& rec, std::uint64_t endMs);

// Frees giflib's state without writing anything more: for a recording that
// failed or is given up. Safe to call twice and after FinishGifRecording.
void AbandonGifRecording(GifRecording& rec);
