#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "services/observe/sink.h"
#include "services/record/frame_chooser.h"
#include "services/record/video_writer.h"
#include "services/record/webp_writer.h"
#include "services/view/recording_view.h"

// A recording in a format of whole pictures, WebP, MP4 or WebM: the frames
// the shared FrameChooser picks, as the GIF has them, played onto a canvas
// of the view's size, each picture handed on with its start and length
// once the next one comes, so that the timing is the GIF's to the
// centisecond. The file is assembled or completed at the end and written to
// the sink then, whole.
struct PictureRecording {
  RecordingFormat format = RecordingFormat::Webp;
  OutputSink sink;
  FrameChooser chooser;
  std::vector<std::uint32_t> canvas;
  bool anyPicture = false;                 // the canvas holds a picture not yet handed on
  std::uint64_t pictureCs = 0;             // when it began
  std::uint64_t playedCs = 0;              // the delays of the frames so far
  int changedTop = 0, changedBottom = -1;  // the canvas's rows changed since the last picture handed on
  WebpWriter webp;
  VideoWriter video;
  bool started = false;
  bool failed = false;
  bool full = false;                                   // past the format's limit: it ends at the frames so far
  std::uint64_t webpFrameLimit = kLongestWebpFrames;   // the WebP's limits
  std::uint64_t webpChangeLimit = kLargestWebpChange;  // of pixels changed in all
  std::uint64_t changedPixels = 0;                     // so far
  std::string error;
};

// Prepares a recording into `sink`; nothing is written before the end.
void StartPictureRecording(PictureRecording& rec, RecordingFormat format, OutputSink sink, ChoiceSettings settings);

// Offers the screen at `ms` (ChooseFrame). Returns false once it failed;
// true but `full` once the format's limit is reached, when the frames so far
// are kept and nothing more is taken.
bool RecordPictureFrame(PictureRecording& rec, const MachineState& state, BlinkPhase blink, std::uint64_t ms);

// Hands on the last frame, held until `endMs` (FinishChoosing), and writes
// the file to the sink. False when it failed; `rec.error` says why, or is
// empty when the sink's write failed, which says why itself.
bool FinishPictureRecording(PictureRecording& rec, std::uint64_t endMs);

// Frees the encoders without writing anything.
void AbandonPictureRecording(PictureRecording& rec);
