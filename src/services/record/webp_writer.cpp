/*
 * Feeds whole pictures with their start times to libwebp's animation encoder, and hands the
 * assembled file to a sink at the end. StartWebp comes first; the one WebPPicture it allocates is
 * refilled for each picture added. A picture is given only its start, so its length follows from
 * the next picture's start or from the end time given to FinishWebp. A null encoder marks a writer
 * that is not running, the state AbandonWebp leaves behind.
 */
#include "services/record/webp_writer.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <climits>

namespace {

// Adds libwebp's own reason to `what` when it has one. The text belongs to the encoder, so this
// has to run before AbandonWebp deletes it.
std::string EncoderError(const WebpWriter& w, const char* what) {
  const char* why = w.encoder != nullptr ? WebPAnimEncoderGetError(w.encoder) : nullptr;
  return std::string(what) + (why != nullptr && *why != '\0' ? std::string(": ") + why : std::string());
}

// libwebp's timestamps are ints of milliseconds.
bool FitsTimestamp(std::uint64_t ms) { return ms <= static_cast<std::uint64_t>(INT_MAX); }

}  // namespace

bool StartWebp(WebpWriter& w, int width, int height, std::string& error) {
  AbandonWebp(w);
  WebPAnimEncoderOptions options;
  if (!WebPAnimEncoderOptionsInit(&options)) {
    error = "the WebP encoder is not the version built against";
    return false;
  }
  options.anim_params.loop_count = 0;  // for ever, as shared animations are
  options.anim_params.bgcolor = 0xFF000000;
  w.encoder = WebPAnimEncoderNew(width, height, &options);
  w.picture = new WebPPicture;
  if (w.encoder == nullptr || !WebPPictureInit(w.picture)) {
    error = "the WebP encoder could not be started";
    AbandonWebp(w);
    return false;
  }
  // Set before WebPPictureAlloc, which reads it to choose the ARGB plane over YUV ones;
  // AddWebpPicture writes to that plane.
  w.picture->use_argb = 1;
  w.picture->width = width;
  w.picture->height = height;
  if (!WebPPictureAlloc(w.picture)) {
    error = "out of memory for a WebP picture";
    AbandonWebp(w);
    return false;
  }
  w.width = width;
  w.height = height;
  w.frames = 0;
  return true;
}

bool AddWebpPicture(WebpWriter& w, const std::uint32_t* rgb, std::uint64_t startMs, std::string& error) {
  if (w.encoder == nullptr) return false;
  if (!FitsTimestamp(startMs)) {
    error = "the WebP recording is longer than its timestamps hold";
    return false;
  }
  for (int y = 0; y < w.height; ++y) {
    // The encoder's rows are argb_stride pixels apart, which may be more than the width, while the
    // rows of `rgb` are packed.
    std::uint32_t* row =
        w.picture->argb + static_cast<std::size_t>(y) * static_cast<std::size_t>(w.picture->argb_stride);
    const std::uint32_t* from = rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(w.width);
    // The source has no alpha, so 0x00FF8000 becomes 0xFFFF8000; with the top byte left at zero
    // the pixel would be transparent.
    for (int x = 0; x < w.width; ++x) row[x] = from[x] | 0xFF000000u;
  }
  WebPConfig config;
  // Lossless at a low effort: the screen's few flat colours compress well
  // at any effort, and the recording must keep up with the run.
  if (!WebPConfigInit(&config) || !WebPConfigLosslessPreset(&config, 1)) {
    error = "the WebP encoder is not the version built against";
    return false;
  }
  if (!WebPAnimEncoderAdd(w.encoder, w.picture, static_cast<int>(startMs), &config)) {
    error = EncoderError(w, "the WebP frame could not be encoded");
    return false;
  }
  ++w.frames;
  return true;
}

bool FinishWebp(WebpWriter& w, std::uint64_t endMs, OutputSink sink, std::string& error) {
  if (w.encoder == nullptr) return false;
  if (!FitsTimestamp(endMs)) {
    error = "the WebP recording is longer than its timestamps hold";
    AbandonWebp(w);
    return false;
  }
  WebPData data;
  WebPDataInit(&data);
  // The null frame ends the input and sets the last picture's length: one started at 1200 with
  // `endMs` 1500 shows for 300 ms.
  bool ok = WebPAnimEncoderAdd(w.encoder, nullptr, static_cast<int>(endMs), nullptr) &&
            WebPAnimEncoderAssemble(w.encoder, &data);
  if (!ok)
    error = EncoderError(w, "the WebP file could not be assembled");
  else
    ok = SinkWrite(sink, data.bytes, data.size);
  WebPDataClear(&data);
  AbandonWebp(w);
  return ok;
}

void AbandonWebp(WebpWriter& w) {
  if (w.encoder != nullptr) WebPAnimEncoderDelete(w.encoder);
  w.encoder = nullptr;
  if (w.picture != nullptr) {
    WebPPictureFree(w.picture);
    delete w.picture;
  }
  w.picture = nullptr;
}
