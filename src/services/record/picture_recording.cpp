/*
 * Plays the chooser's frames onto a canvas and hands whole pictures to the WebP or video encoder.
 * PutFrame draws each changed rectangle, but a picture leaves through HandPicture only when the
 * next change or the end fixes its length. `playedCs` is the running playback time, and
 * `pictureCs` the time at which the waiting picture began. The sink is first written to in
 * FinishPictureRecording, after the last picture is handed on.
 */
#include "services/record/picture_recording.h"

#include <algorithm>
#include <utility>

namespace {

void Fail(PictureRecording& rec, std::string why) {
  if (rec.failed) return;
  rec.failed = true;
  rec.error = std::move(why);
}

// The global table is ignored here because PutFrame reads it from the chooser.
bool Begin(void* user, const std::uint32_t*) {
  auto& rec = *static_cast<PictureRecording*>(user);
  if (rec.failed) return false;
  const RecordingView& view = rec.chooser.settings.view;
  const int width = ViewWidth(view), height = ViewHeight(view);
  rec.canvas.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  // The first picture counts as changed in all its rows, whatever rectangle is drawn.
  rec.changedTop = 0;
  rec.changedBottom = height - 1;
  std::string error;
  const bool ok = rec.format == RecordingFormat::Webp
                      ? StartWebp(rec.webp, width, height, error)
                      : StartVideo(rec.video, rec.format == RecordingFormat::Mp4 ? VideoKind::Mp4 : VideoKind::Webm,
                                   width, height, error);
  if (!ok) Fail(rec, "the recording could not be started: " + error);
  rec.started = ok;
  return ok;
}

// The canvas, shown from rec.pictureCs until `untilCs`, to the encoder.
bool HandPicture(PictureRecording& rec, std::uint64_t untilCs) {
  if (!rec.anyPicture) return true;
  rec.anyPicture = false;
  std::string error;
  // WebP is given just the start, in milliseconds, the video a start and a length in centiseconds:
  // a picture shown from 120 to 150 cs is 1200 for the one, 120 and 30 for the other.
  const bool ok = rec.format == RecordingFormat::Webp
                      ? AddWebpPicture(rec.webp, rec.canvas.data(), rec.pictureCs * 10, error)
                      : AddVideoPicture(rec.video, rec.canvas.data(), rec.changedTop, rec.changedBottom, rec.pictureCs,
                                        untilCs - rec.pictureCs, error);
  // An empty range, top below bottom, so that the next rectangle's rows replace it through min and
  // max.
  rec.changedTop = ViewHeight(rec.chooser.settings.view);
  rec.changedBottom = -1;
  if (!ok) Fail(rec, error);
  return ok;
}

bool PutFrame(void* user, const ChosenFrame& f) {
  auto& rec = *static_cast<PictureRecording*>(user);
  if (rec.failed || !rec.started) return false;
  // Taken before the delay is added: this frame starts where the ones before it end. With delays
  // of 10, 30 (nothing changed) and 20, the third starts at 40 and the first picture is handed on
  // with a length of 40.
  const std::uint64_t startCs = rec.playedCs;
  rec.playedCs += f.delayCs;
  // A frame that changes nothing only lengthens the picture before it.
  if (f.transparent && f.width == 1 && f.height == 1 && f.indices[0] == kGifTransparentIndex) return true;
  // Must precede the drawing, which overwrites the canvas that the waiting picture still occupies.
  if (!HandPicture(rec, startCs)) return false;
  const std::uint32_t* table = f.local != nullptr ? f.local : rec.chooser.global;
  const int width = ViewWidth(rec.chooser.settings.view);
  for (int y = 0; y < f.height; ++y) {
    const std::uint8_t* in = f.indices + static_cast<std::size_t>(y) * static_cast<std::size_t>(f.width);
    std::uint32_t* out = rec.canvas.data() + static_cast<std::size_t>(f.top + y) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(f.left);
    // The transparent index lies just past the table's 24 colours, so it is tested before the
    // lookup; such a pixel keeps what the canvas has.
    for (int x = 0; x < f.width; ++x)
      if (!f.transparent || in[x] != kGifTransparentIndex) out[x] = table[in[x]];
  }
  // Counts the rectangle's whole area, transparent pixels included.
  rec.changedPixels += static_cast<std::uint64_t>(f.width) * static_cast<std::uint64_t>(f.height);
  rec.changedTop = std::min(rec.changedTop, f.top);
  // The bottom row is inclusive: a top of 8 and a height of 4 give 11.
  rec.changedBottom = std::max(rec.changedBottom, f.top + f.height - 1);
  rec.anyPicture = true;
  rec.pictureCs = startCs;
  return true;
}

// WebP holds the whole file in memory: past its limit the recording keeps
// what it has.
bool AtLimit(const PictureRecording& rec) {
  return rec.format == RecordingFormat::Webp &&
         (rec.webp.frames >= rec.webpFrameLimit || rec.changedPixels >= rec.webpChangeLimit);
}

}  // namespace

void StartPictureRecording(PictureRecording& rec, RecordingFormat format, OutputSink sink, ChoiceSettings settings) {
  AbandonPictureRecording(rec);
  rec.format = format;
  rec.sink = sink;
  rec.anyPicture = rec.started = rec.failed = rec.full = false;
  rec.pictureCs = rec.playedCs = 0;
  rec.changedPixels = 0;
  rec.error.clear();
  StartChoosing(rec.chooser, FrameEncoder{&rec, Begin, PutFrame}, settings);
}

bool RecordPictureFrame(PictureRecording& rec, const MachineState& state, BlinkPhase blink, std::uint64_t ms) {
  if (rec.failed) return false;
  // Reaching the limit is no failure, so the caller still gets true.
  if (rec.full) return true;
  if (!ChooseFrame(rec.chooser, state, blink, ms) || rec.failed) return false;
  // Checked after the frame is taken, so the one that reaches the limit is kept.
  if (AtLimit(rec)) rec.full = true;
  return true;
}

bool FinishPictureRecording(PictureRecording& rec, std::uint64_t endMs) {
  if (!rec.failed && !rec.chooser.anyPending) Fail(rec, "the recording holds no frame");
  // A full recording ends where it stopped taking frames.
  if (!rec.failed && !rec.full && !FinishChoosing(rec.chooser, endMs) && !rec.failed)
    Fail(rec, "the recording could not be completed");
  // An end of 0 instead of `endMs` keeps the time that passed after the limit out of the last
  // frame's hold.
  if (!rec.failed && rec.full && !FinishChoosing(rec.chooser, 0) && !rec.failed)
    Fail(rec, "the recording could not be completed");
  // FinishChoosing has only drawn the last frame; its picture still waits on the canvas and ends
  // at the total playback time.
  if (!rec.failed && !HandPicture(rec, rec.playedCs)) Fail(rec, "the recording could not be completed");
  if (!rec.failed) {
    std::string error;
    const bool ok = rec.format == RecordingFormat::Webp ? FinishWebp(rec.webp, rec.playedCs * 10, rec.sink, error)
                                                        : FinishVideo(rec.video, rec.sink, error);
    if (!ok) Fail(rec, error);
    if (ok && !SinkFlush(rec.sink)) Fail(rec, "");
  }
  AbandonPictureRecording(rec);
  return !rec.failed;
}

// Leaves `failed` and `error` alone, so the finish can still report them after freeing the
// encoders.
void AbandonPictureRecording(PictureRecording& rec) {
  AbandonWebp(rec.webp);
  AbandonVideo(rec.video);
  rec.started = false;
}
